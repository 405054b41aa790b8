#pragma once
// Stand-in window: its accessor and title, until the window itself is built.
#include <QPointer>
#include <QWidget>

#include <memory>

class frmAdd : public QWidget {
    Q_OBJECT
public:
    // The single instance, created on first use.
    static frmAdd* instance();
    // The open instance, or nullptr; never creates one.
    static frmAdd* existing() { return s_instance; }
    // Built hidden with the texts its opening sets and none of the opening's other effects;
    // the caller owns it. For collecting the window's texts.
    static std::unique_ptr<frmAdd> buildHidden();
    // Refills the window from the page last begun in the main window.
    void updateForm();

private:
    frmAdd();
    static inline QPointer<frmAdd> s_instance;
};
