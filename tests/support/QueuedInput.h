#pragma once
// Input queued as the window system queues it: into the toolkit's queue for a window, handed to
// the windows by whichever loop takes user input next, never by one that excludes it. A typist
// queues a text key by key at a steady pace from a timer, so that it goes on typing while the
// program waits (a password manager types at about 20 ms a key).
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <utility>
#include <qpa/qwindowsysteminterface.h>

namespace queuedInput {

inline void click(QWidget* target)
{
    QWindow* window = target->window()->windowHandle();
    const QPointF at = target->mapTo(target->window(), target->rect().center());
    const QPointF global = target->mapToGlobal(target->rect().center());
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
}

// The window manager's close (its title-bar button).
inline void close(QWidget* window)
{
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(window->windowHandle());
}

inline void key(QWidget* window, int key, Qt::KeyboardModifiers modifiers, const QString& text = QString())
{
    QWindow* w = window->window()->windowHandle();
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(w, QEvent::KeyPress, key,
                                                                                          modifiers, text);
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(w, QEvent::KeyRelease, key,
                                                                                          modifiers, text);
}

// Letters and digits.
inline void character(QWidget* window, QChar c)
{
    const QChar upper = c.toUpper();
    const int code = c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (upper.unicode() - 'A');
    key(window, code, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
}

inline bool queueEmpty()
{
    return QWindowSystemInterface::windowSystemEventsQueued() == 0;
}

// beforeKey, when set, runs before each key is queued, given its place in the text.
class Typist : public QObject {
public:
    Typist(QWidget* window, const QString& text, int msPerKey, std::function<void(int)> beforeKey = nullptr)
        : m_window(window), m_text(text), m_beforeKey(std::move(beforeKey))
    {
        m_timer.setInterval(msPerKey);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            if (!m_window || m_next >= m_text.size()) {
                m_timer.stop();
                return;
            }
            if (m_beforeKey)
                m_beforeKey(m_next);
            character(m_window, m_text.at(m_next++));
        });
        m_timer.start();
    }
    bool done() const { return m_next >= m_text.size(); }

private:
    QPointer<QWidget> m_window;
    QString m_text;
    std::function<void(int)> m_beforeKey;
    int m_next = 0;
    QTimer m_timer;
};

} // namespace queuedInput
