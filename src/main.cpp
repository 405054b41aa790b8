#include "platform/HTMLViewer.h"
#include "startup/App.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

int main(int argc, char** argv)
{
    // The HTML viewer needs shared GL contexts, set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    platform::HTMLViewer::prepareRendering();
    // Ties the windows to the installed desktop entry (its file name less ".desktop").
    QGuiApplication::setDesktopFileName(QStringLiteral(WIMBLO_APP_ID));
    // Kid Mode hides the main window; the program ends through its own unload routine.
    QApplication::setQuitOnLastWindowClosed(false);
    App::Event_Open();
    const int code = app.exec();

    // Windows live for the whole run; release them while the application (and the viewer's
    // profile) still exists.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!w->parentWidget())
            windows.append(w);
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    return code;
}
