#pragma once
// The capture window: loads the address in modGlobals::screenURL, counts five seconds down in
// its title and, on "Take Screenshot", photographs its viewer, hands the picture over in
// modGlobals and closes itself. The Add Website window learns the outcome from captureEnded.
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

class QPushButton;
class QTimer;

namespace platform {
class HTMLViewer;
}

class frmScreenshot : public QWidget {
    Q_OBJECT
public:
    // The single instance, created (and opened) on first use.
    static frmScreenshot* instance();
    // The window when it exists, without creating it.
    static frmScreenshot* existing() { return s_instance; }
    // Built hidden with the texts its opening sets; never the instance, loads nothing, counts
    // nothing down and ends no capture.
    static std::unique_ptr<frmScreenshot> buildHidden();
    ~frmScreenshot() override;

    QPushButton* cmdScreenshot = nullptr;
    platform::HTMLViewer* HTMLViewer1 = nullptr;
    QTimer* Timer2 = nullptr;
    int iTim = 5;   // the countdown; only a new window counts from 5 again

    // Starts the countdown and the timer and loads modGlobals::screenURL.
    void Init();
    void doTimer2();
    void Timer2_Action();
    void cmdScreenshot_Action();
    // Hands pic over (picture first, then the flag) and closes the window.
    void pictureComplete(const QImage& pic);

    // The part of the viewer a capture takes: all of it but the right and bottom 20 pixels.
    QRect captureArea() const;

signals:
    // Sent once, when the window goes: delivered tells whether a picture was handed over.
    void captureEnded(bool delivered);

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    explicit frmScreenshot(bool open = true);
    void Event_Open();
    void endCapture();

    bool m_delivered = false;
    bool m_ended = false;
    static inline QPointer<frmScreenshot> s_instance;
};
