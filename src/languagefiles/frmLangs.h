#pragma once
// The language window: a language picked in the box takes effect at once for the running
// program and the window that opened it; OK keeps it as the chosen language. Modeless; its
// placement is kept under "FRMLANGS".
#include "foundation/modUsefulFunctions.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

class frmLangs : public QWidget, public modUsefulFunctions::FormPlacement {
    Q_OBJECT
public:
    // The open language window, or a new one (opened, translated and placed) when none is open.
    static frmLangs* instance();
    // The open language window, nullptr when none is open.
    static frmLangs* existing() { return s_instance; }

    QLabel* lblLanguage = nullptr;
    QComboBox* cmbLang = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdUpdates = nullptr;
    QPushButton* cmdTrans = nullptr;
    QLabel* imgBanner = nullptr;
    QLabel* txtProgramName = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* PushButton2 = nullptr;
    QLabel* lblSource = nullptr;


    // Loads the language named in the box and translates this window and the calling one.
    void cmbLang_Change();
    void cmdOK_Action();
    void cmdUpdates_Action();
    void cmdTrans_Action();
    // "Make File": the English and the multi-language translation templates, then the
    // web-translation page. No window is translated while the templates are made.
    void PushButton1_Action();
    // "List Langs": the offered language names, one a line, in "langs.txt".
    void PushButton2_Action();
    void Event_Open();
    void Event_Close();

    // Whether the service holds a newer program language file than the loaded one.
    static bool newLangVersion();
    // "Translation Source: Human" and so on, for the loaded language.
    static QString translationSourceLine();

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    frmLangs();
    // The offered name that text spells (letter case ignored); "" when none.
    static QString offeredName(const QString& text);
    // Runs the change steps for a finished name in the box that names an offered language
    // (written as offered) unless they already ran for it; answers that name or "".
    QString applyOfferedName();

    QString m_applied; // the box text the change steps last ran for
    static inline QPointer<frmLangs> s_instance;
};
