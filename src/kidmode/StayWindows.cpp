#include "kidmode/StayWindows.h"

#include "kidmode/frmBrowser.h"
#include "kidmode/frmPass.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace StayWindows {

namespace {

// Menus, tool tips and drop-down lists open from a window that is already on screen.
bool isOrdinaryWindow(const QWidget* w)
{
    if (!w->isWindow())
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop && type != Qt::SubWindow;
}

class ShowFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() == QEvent::Show && obj->isWidgetType()) {
            auto* w = static_cast<QWidget*>(obj);
            if (isOrdinaryWindow(w) && !belongsToStay(w)) {
                // Not inside its own show: the window finishes showing, then goes at once.
                QPointer<QWidget> guarded = w;
                QMetaObject::invokeMethod(this, [guarded] {
                    if (guarded && holding() && !belongsToStay(guarded))
                        guarded->hide();
                }, Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(obj, ev);
    }
};

QPointer<ShowFilter>& filter()
{
    static QPointer<ShowFilter> f;
    return f;
}

} // namespace

bool belongsToStay(const QWidget* w)
{
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (qobject_cast<const frmBrowser*>(p) || qobject_cast<const frmPass*>(p))
            return true;
    }
    return false;
}

void hold()
{
    if (!filter()) {
        filter() = new ShowFilter(qApp);
        qApp->installEventFilter(filter());
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && isOrdinaryWindow(w) && !belongsToStay(w))
            w->hide();
    }
}

void release()
{
    delete filter().data();
}

bool holding()
{
    return !filter().isNull();
}

} // namespace StayWindows
