#pragma once
// Stand-in window: its accessor and title, until the window itself is built.
#include <QPointer>
#include <QWidget>

#include <memory>

class frmSites : public QWidget {
    Q_OBJECT
public:
    // The single instance, created on first use.
    static frmSites* instance();
    // The open instance, or nullptr; never creates one.
    static frmSites* existing() { return s_instance; }
    // Built hidden with the texts its opening sets and none of the opening's other effects;
    // the caller owns it. For collecting the window's texts.
    static std::unique_ptr<frmSites> buildHidden();

private:
    frmSites();
    static inline QPointer<frmSites> s_instance;
};
