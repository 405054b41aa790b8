#pragma once
// The connection settings window (stand-in: its controls come with the settings windows).
// The web fetch shows it, without waiting, when a proxy asks for authentication.
#include <QPointer>
#include <QString>
#include <QWidget>

class frmProxy : public QWidget {
    Q_OBJECT
public:
    static frmProxy* instance();

    bool bMax = false;
    bool bMin = false;
    QString sFormName;

protected:
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    frmProxy();
    void Event_Open();
    void Event_Close();

    static inline QPointer<frmProxy> s_instance;
};
