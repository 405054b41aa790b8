#pragma once
// The exit-password window: the same check as the Kid Mode window's panel, as a window of its own.
#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

class frmPass : public QWidget {
    Q_OBJECT
public:
    // The single instance; creating it opens and shows it.
    static frmPass* instance();
    // The open instance, or nullptr; never creates one.
    static frmPass* existing() { return s_instance; }
    // Built hidden with the texts its opening sets and none of the opening's other effects;
    // the caller owns it. For collecting the window's texts.
    static std::unique_ptr<frmPass> buildHidden();

    QLabel* StaticText1 = nullptr;
    QLineEdit* txtPass = nullptr;
    // The seconds left of a wait after wrong tries, under the field; hidden otherwise.
    QLabel* lblWait = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void checkPass();
    void cmdOK_Action();
    void cmdCancel_Action();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    frmPass();
    void Event_Open();
    static inline QPointer<frmPass> s_instance;
};
