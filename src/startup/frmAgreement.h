#pragma once
// The user agreement, shown at start-up until it has been accepted once.
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QTextEdit;

class frmAgreement : public QWidget {
    Q_OBJECT
public:
    static frmAgreement* instance();

    QLabel* imgBanner = nullptr;
    QLabel* txtAgree = nullptr;
    QTextEdit* txtEULA = nullptr;
    QCheckBox* chkUser = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdNext = nullptr;

    void chkUser_Action();
    void cmdNext_Action();
    void cmdCancel_Action();

protected:
    void resizeEvent(QResizeEvent* e) override;
    // The close box acts as Cancel.
    void closeEvent(QCloseEvent* e) override;

private:
    frmAgreement();
    void Event_Open();

    bool m_accepted = false;
    static inline QPointer<frmAgreement> s_instance;
};
