/*
 * Builds the main window's menu bar from one row table per top-level menu; addItems turns each row
 * into a QAction tagged with its name, "menuClass" and written shortcut, and each non-separator
 * item, when triggered, sends its objectName to MainCommands::dispatchMenuCommand. instance()
 * keeps a single shared bar in a QPointer and builds a new one once the previous bar is deleted.
 * item() and menu() find actions and menus by name, ignoring case, and shortcutFromText turns the
 * written "Cmd+..." text of a row into the QKeySequence the action gets.
 */
#include "mainwindow/MenuBar1.h"

#include "mainwindow/MainCommands.h"
#include "foundation/PackagedItems.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QStringList>

namespace {

using IconFn = QImage (*)();

// One row of a menu's table; addItems appends the rows in the order given, so the table order is
// the order on screen.
struct ItemRow {
    const char* name;
    const char* menuClass;   // "MenuItem", "PrefsMenuItem" or "QuitMenuItem"
    const char* text;        // "-" makes a separator
    const char* shortcut;    // nullptr: none given (separators)
    IconFn icon;             // nullptr: no icon
};

// A separator row gets only objectName and "menuClass": no "shortcutText", no role and no
// connection to the dispatch.
void addItems(MenuBar1* bar, QMenu* menu, std::initializer_list<ItemRow> rows)
{
    for (const ItemRow& row : rows) {
        auto* action = new QAction(menu);
        const QString name = QString::fromLatin1(row.name);
        const QString text = QString::fromUtf8(row.text);
        action->setObjectName(name);
        action->setProperty("menuClass", QString::fromLatin1(row.menuClass));
        if (text == QLatin1String("-")) {
            action->setSeparator(true);
        } else {
            action->setText(text);
            // A row with no shortcut counts as empty text, so "shortcutText" is "" and
            // shortcutFromText gives an empty sequence; EditClear's "" does the same.
            const QString shortcut = QString::fromLatin1(row.shortcut ? row.shortcut : "");
            action->setProperty("shortcutText", shortcut);
            action->setShortcut(MenuBar1::shortcutFromText(shortcut));
            if (row.icon) {
                // The icon function runs once per item; a null image leaves the item without an
                // icon.
                const QImage pic = row.icon();
                if (!pic.isNull())
                    action->setIcon(QIcon(QPixmap::fromImage(pic)));
            }
            // Roles only for the two platform commands, so no text heuristic moves other items.
            const QString cls = QString::fromLatin1(row.menuClass);
            if (cls == QLatin1String("PrefsMenuItem"))
                action->setMenuRole(QAction::PreferencesRole);
            else if (cls == QLatin1String("QuitMenuItem"))
                action->setMenuRole(QAction::QuitRole);
            else
                action->setMenuRole(QAction::NoRole);
            // The name is captured by value and the bar is the connection's context, so the
            // connection goes away with the bar.
            QObject::connect(action, &QAction::triggered, bar,
                             [name] { MainCommands::dispatchMenuCommand(name); });
        }
        // Separators are added as actions too, so item() can find "UntitledMenu1" by name.
        menu->addAction(action);
    }
}

} // namespace

MenuBar1* MenuBar1::instance()
{
    // QPointer turns null when the bar is deleted (for instance together with the window that took
    // it with setMenuBar), and the next call then builds a fresh bar.
    static QPointer<MenuBar1> shared;
    if (!shared)
        shared = new MenuBar1();
    return shared;
}

MenuBar1::MenuBar1(QWidget* parent) : QMenuBar(parent)
{
    setObjectName(QStringLiteral("MenuBar1"));
    // The call order fixes the left-to-right order of the menus.
    FileMenu();
    EditMenu();
    mnuGo();
    mnuLanguages();
    mnuAbout();
    mnuHelp();
}

QMenu* MenuBar1::addTopMenu(const QString& name, const QString& text)
{
    // Both the QMenu and its menuAction() get the name: item() looks at actions, while menu()
    // looks at the menus themselves.
    QMenu* m = addMenu(text);
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    m->menuAction()->setProperty("menuClass", QStringLiteral("MenuItem"));
    m->menuAction()->setProperty("shortcutText", QString());
    return m;
}

void MenuBar1::FileMenu()
{
    QMenu* m = addTopMenu(QStringLiteral("FileMenu"), QStringLiteral("&File"));
    addItems(this, m, {
        {"mnuAddWebsite", "MenuItem", "Add Website", "Cmd++", &v_1_0904},
        {"mnuEditSites", "MenuItem", "Edit Websites", "Cmd+E", &v_1_02111},
        {"mnuSettings", "PrefsMenuItem", "Preferences", "Cmd+P", &v_1_09081},
        {"FileQuit", "QuitMenuItem", "&Quit", "Cmd+Q", &v_1_0907},
    });
}

void MenuBar1::EditMenu()
{
    QMenu* m = addTopMenu(QStringLiteral("EditMenu"), QStringLiteral("&Edit"));
    addItems(this, m, {
        {"EditUndo", "MenuItem", "&Undo", "Cmd+Z", &v_1_0709},
        {"UntitledMenu1", "MenuItem", "-", nullptr, nullptr},
        {"EditCut", "MenuItem", "Cu&t", "Cmd+X", &v_1_0608},
        {"EditCopy", "MenuItem", "&Copy", "Cmd+C", &v_1_0610},
        {"EditPaste", "MenuItem", "&Paste", "Cmd+V", &v_1_0609},
        {"EditClear", "MenuItem", "&Delete", "", &v_1_0809},
        {"UntitledMenu0", "MenuItem", "-", nullptr, nullptr},
        {"EditSelectAll", "MenuItem", "Select &All", "Cmd+A", &v_1_0904},
    });
}

void MenuBar1::mnuGo()
{
    QMenu* m = addTopMenu(QStringLiteral("mnuGo"), QStringLiteral("&Go"));
    addItems(this, m, {
        {"mnuBack", "MenuItem", "Back", "Cmd+[", &v_1_0709},
        {"mnuForward", "MenuItem", "Forward", "Cmd+]", &v_1_08013},
        {"mnuHome", "MenuItem", "Home", "Cmd+Shift+H", &v_1_01033},
        {"mnuKidMode", "MenuItem", "Kid Mode", "Cmd+K", &v_1_05012},
    });
}

void MenuBar1::mnuLanguages()
{
    QMenu* m = addTopMenu(QStringLiteral("mnuLanguages"), QStringLiteral("&Languages"));
    addItems(this, m, {
        {"mnuChangeLanguages", "MenuItem", "&Change Language", "", &v_1_0413},
    });
}

void MenuBar1::mnuAbout()
{
    QMenu* m = addTopMenu(QStringLiteral("mnuAbout"), QStringLiteral("&About"));
    addItems(this, m, {
        {"mnuAboutThis", "MenuItem", "&About this software", "", &SymbolInformation},
    });
}

void MenuBar1::mnuHelp()
{
    QMenu* m = addTopMenu(QStringLiteral("mnuHelp"), QStringLiteral("&Help"));
    addItems(this, m, {
        {"mnuViewHelp", "MenuItem", "View &Help", "F1", &SymbolHelp},
    });
}

QAction* MenuBar1::item(const QString& name) const
{
    // Top-level actions are checked before their items, and only one level below them is searched;
    // "editmenu" returns the Edit menu's own action.
    for (QAction* top : actions()) {
        if (top->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return top;
        if (QMenu* m = top->menu()) {
            for (QAction* a : m->actions()) {
                if (a->objectName().compare(name, Qt::CaseInsensitive) == 0)
                    return a;
            }
        }
    }
    return nullptr;
}

QMenu* MenuBar1::menu(const QString& name) const
{
    for (QAction* top : actions()) {
        QMenu* m = top->menu();
        // Plain top-level actions without a menu are skipped.
        if (m && m->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return m;
    }
    return nullptr;
}

QKeySequence MenuBar1::shortcutFromText(const QString& text)
{
    if (text.isEmpty())
        return QKeySequence();
    QString mods;
    QString key;
    // A trailing "++" means the key itself is plus: "Cmd++" gives key "+" and mods "Cmd+", and a
    // lone "+" gives mods "".
    if (text == QLatin1String("+") || text.endsWith(QLatin1String("++"))) {
        key = QStringLiteral("+");
        mods = text.left(text.size() - 1);  // keeps the joining "+"
    } else {
        // Otherwise the text splits at its last "+": in "Cmd+Shift+H" that "+" is at index 9,
        // giving key "H" and mods "Cmd+Shift+". With no "+", cut is -1, so "F1" gives key "F1" and
        // mods "".
        const int cut = text.lastIndexOf(QLatin1Char('+'));
        key = text.mid(cut + 1);
        mods = text.left(cut + 1);
    }
    int combo = 0;
    // SkipEmptyParts drops the empty piece after the joining "+". Modifier names other than those
    // below are ignored.
    const QStringList modNames = mods.split(QLatin1Char('+'), Qt::SkipEmptyParts);
    for (const QString& m : modNames) {
        if (m.compare(QLatin1String("Cmd"), Qt::CaseInsensitive) == 0
            || m.compare(QLatin1String("Ctrl"), Qt::CaseInsensitive) == 0)
            combo |= Qt::ControlModifier;
        else if (m.compare(QLatin1String("Shift"), Qt::CaseInsensitive) == 0)
            combo |= Qt::ShiftModifier;
        else if (m.compare(QLatin1String("Alt"), Qt::CaseInsensitive) == 0
                 || m.compare(QLatin1String("Option"), Qt::CaseInsensitive) == 0)
            combo |= Qt::AltModifier;
    }
    int keyCode = 0;
    if (key == QLatin1String("+")) {
        keyCode = Qt::Key_Plus;
    } else {
        // A key that PortableText cannot parse drops the whole shortcut, modifiers included.
        const QKeySequence k = QKeySequence::fromString(key, QKeySequence::PortableText);
        if (k.isEmpty())
            return QKeySequence();
        keyCode = k[0].key();
    }
    // "Cmd+[" gives ControlModifier combined with Key_BracketLeft.
    return QKeySequence(combo | keyCode);
}
