#pragma once
// The main window's toolbar: Back, Forward, Home | Add Website, Manage Websites, Preferences |
// Enter Kid Mode | the product website button.
//
// Each item is a QAction whose objectName is the item's name ("tiBack", "ToolItem3" for a
// separator, "tbWebsite"); the members below hold them. Buttons show the caption under the icon.
// A click on any of the toolbar's actions, also one appended later (the set-up's "tbWebsite0",
// ...), runs MainCommands::dispatchToolbarCommand(objectName); the window needs no wiring.
#include <QToolBar>

class QAction;

class Toolbar1 : public QToolBar {
    Q_OBJECT
public:
    explicit Toolbar1(QWidget* parent = nullptr);

    // The action of that name (case ignored), separators included; nullptr when there is none.
    QAction* item(const QString& name) const;

    QAction* tiBack = nullptr;
    QAction* tiForward = nullptr;
    QAction* tiHome = nullptr;
    QAction* ToolItem3 = nullptr;
    QAction* tiAddWebsite = nullptr;
    QAction* tiSites = nullptr;
    QAction* tiSettings = nullptr;
    QAction* ToolItem1 = nullptr;
    QAction* tiFullscreen = nullptr;
    QAction* ToolItem2 = nullptr;
    QAction* tbWebsite = nullptr;

    // What a click on an item runs (tbMain_Action): the item's name goes to the dispatch.
    void tbMain_Action(QAction* item);
};
