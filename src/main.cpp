#include "startup/modTessaro.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Kid Mode hides the main window; the program ends through its own unload routine.
    QApplication::setQuitOnLastWindowClosed(false);
    modTessaro::eventAppOpen();
    return app.exec();
}
