#pragma once
// The help window: builds the help page of the chosen language, writes it to "temphelp.html"
// in the data folder and shows it with scripts off. Modeless; its placement is kept under
// "FRMHELP".
#include "foundation/modUsefulFunctions.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace platform {
class HTMLViewer;
}

class frmHelp : public QWidget, public modUsefulFunctions::FormPlacement {
    Q_OBJECT
public:
    // The open help window, or a new one (opened and placed) when none is open.
    static frmHelp* instance();
    // The open help window, nullptr when none is open.
    static frmHelp* existing() { return s_instance; }

    platform::HTMLViewer* HTMLViewer1 = nullptr;

    // The page file last written by openHelpFile; "" until then.
    QString fTempHelp;

    void Event_Open();
    void Event_Close();
    // Writes the built help page into "temphelp.html" and shows it.
    void openHelpFile();

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    frmHelp();
    void finishOpen();

    static inline QPointer<frmHelp> s_instance;
};
