#pragma once
// The Kid Mode window's toolbar: Back, Forward, Home, a separator and Exit, each with its
// packaged picture. A click reports the item; the window runs the command its name names.
#include <QToolBar>

class QAction;

class Toolbar2 : public QToolBar {
    Q_OBJECT
public:
    explicit Toolbar2(QWidget* parent = nullptr);

    QAction* tiBack = nullptr;
    QAction* tiForward = nullptr;
    QAction* tiHome = nullptr;
    QAction* ToolItem1 = nullptr;
    QAction* tiExit = nullptr;
};
