#pragma once
// The About window: program name over the banner picture, version, owner and the product
// website as a link that opens in the system's browser. Modeless; its placement is kept under
// "FRMABOUT".
#include "foundation/modUsefulFunctions.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

class frmAbout : public QWidget, public modUsefulFunctions::FormPlacement {
    Q_OBJECT
public:
    // The open About window, or a new one (opened, translated and placed) when none is open.
    static frmAbout* instance();
    // The open About window, nullptr when none is open.
    static frmAbout* existing() { return s_instance; }

    QLabel* imgBanner = nullptr;
    QLabel* txtProgramName = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblWebsite = nullptr;
    QLabel* lblOwner = nullptr;
    QLabel* txtVersion = nullptr;
    QLabel* txtOwner = nullptr;
    QLabel* txtWebsite = nullptr;
    QLabel* Canvas1 = nullptr;
    QLabel* Canvas2 = nullptr;
    QLabel* Canvas3 = nullptr;


    // Opens the product website; always answers false.
    bool txtWebsite_MouseDown(QLabel* label, int x, int y);
    void Event_Open();
    void Event_Close();

    // "major.minor" of the application's version.
    static QString versionText();

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    frmAbout();
    static inline QPointer<frmAbout> s_instance;
};
