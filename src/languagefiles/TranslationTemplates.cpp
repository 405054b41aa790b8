/*
 * Builds the developer templates for translators. getLangXML walks one window's controls through
 * the formwalk helpers, turns each usable caption into a "<KEY>text</KEY>" line, and then adds the
 * menu bar's menus and items. collectWindowTexts repeats this for every window that
 * templateWindowsHook supplies. languageFileText wraps those lines and the built-in messages into
 * one English group. transTemplateText builds an empty group for each listed language, using codes
 * that getLangShort reads from the shared file. writeAndOpen stores either text in the data
 * folder's "Files" child and opens it.
 */
#include "languagefiles/TranslationTemplates.h"

#include "localization/FormWalk.h"
#include "localization/LanguageFileText.h"
#include "localization/modLanguages.h"
#include "platform/Seams.h"
#include "foundation/modTessaro.h"
#include "platform/WriteAtomic.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace modLanguages {

namespace {

namespace fw = formwalk;

constexpr QLatin1StringView kNl("\n");

// Compared without case, so "untitled" or "UNTITLED" also counts as a caption that was never set;
// the window caption is skipped in that case too.
bool isUntitled(const QString& text)
{
    return text.compare(QLatin1String("Untitled"), Qt::CaseInsensitive) == 0;
}

// Drops captions that carry nothing to translate: an empty one, "Untitled", a lone "-" and a
// single space. Two spaces or " - " still pass.
bool passesText(const QString& text)
{
    return !text.isEmpty() && !isUntitled(text) && text != QLatin1String("-") && text != QLatin1String(" ");
}

// Website captions our tab panels carry as placeholders until the program fills them in.
bool passesTab(const QString& text)
{
    static const QLatin1StringView placeholders[] = {QLatin1StringView("Visit our website"),
                                                     QLatin1StringView("www.wimblo.app"),
                                                     QLatin1StringView("www.harrowlane.studio")};
    // Any case of a placeholder is rejected before the general filter runs, so a tab keeps its
    // line only when it passes both checks.
    for (const auto& p : placeholders) {
        if (text.compare(p, Qt::CaseInsensitive) == 0)
            return false;
    }
    return passesText(text);
}

// The key is upper-cased in both tags, so the line is independent of how the control's name is
// written. For example, key "frmMain_lbl1" and text "Hi" give "<FRMMAIN_LBL1>Hi</FRMMAIN_LBL1>"
// plus a newline. The text itself is written as it stands.
void addLine(QString& out, const QString& key, const QString& text)
{
    const QString k = key.toUpper();
    out += u'<' + k + u'>' + text + QStringLiteral("</") + k + u'>' + kNl;
}

void collectControl(QString& out, QWidget* control, const QString& formKey)
{
    const QString key = fw::controlKey(formKey, control);
    // Each tab gets its own line, keyed by the control key plus the tab's index; tab 2 under key K
    // becomes K2. Returning here means the tab widget itself adds no line.
    if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (passesTab(tabs->tabText(i)))
                addLine(out, key + QString::number(i), tabs->tabText(i));
        }
        return;
    }
    // Toolbar buttons are keyed by the form key and the action's object name, not by the toolbar's
    // control key, so moving an action to another toolbar keeps its key.
    if (auto* bar = qobject_cast<QToolBar*>(control)) {
        for (const QAction* a : fw::toolbarButtons(bar)) {
            if (passesText(a->text()))
                addLine(out, formKey + u'_' + a->objectName(), a->text());
        }
        return;
    }
    QString text;
    // QToolButton derives from QAbstractButton, so it must be tested first. Otherwise picture
    // buttons would fall into the general button branch and be collected.
    if (auto* label = qobject_cast<QLabel*>(control))
        text = label->text();
    else if (qobject_cast<QToolButton*>(control))
        return; // picture buttons keep their captions untranslated
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        text = button->text();
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        text = group->title();
    else
        return;
    if (passesText(text))
        addLine(out, key, text);
}

void collectMenus(QString& out, QMenuBar* bar, const QString& formKey)
{
    // Only top-level actions that open a menu are walked, each followed by the actions of that
    // menu in order. A menu or item whose formwalk name is empty adds no line, even when it has a
    // caption.
    for (const QAction* top : bar->actions()) {
        const QMenu* menu = top->menu();
        if (!menu)
            continue;
        const QString name = fw::menuName(top);
        if (!name.isEmpty() && passesText(menu->title()))
            addLine(out, formKey + u'_' + name, menu->title());
        for (const QAction* item : menu->actions()) {
            const QString itemName = fw::menuItemName(item);
            if (!itemName.isEmpty() && passesText(item->text()))
                addLine(out, formKey + u'_' + itemName, item->text());
        }
    }
}

QString xmlDeclaration()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
}

} // namespace

// A null window yields "". Otherwise the lines come in a fixed order: the caption first, then the
// controls, then the menus.
QString getLangXML(QWidget* window, const QString& formKey)
{
    if (!window)
        return QString();
    QString out;
    if (!isUntitled(window->windowTitle()))
        addLine(out, formKey + QStringLiteral("_CAPTION"), window->windowTitle());
    QMenuBar* bar = fw::menuBarOf(window);
    // A control destroyed while the walk runs shows as a null QPointer and is skipped. The menu
    // bar and menus are left to collectMenus so they are not listed twice.
    for (const QPointer<QWidget>& c : fw::ownControls(window)) {
        // Menus are collected as menus only.
        if (!c || c == bar || qobject_cast<QMenu*>(c))
            continue;
        collectControl(out, c, formKey);
    }
    if (bar)
        collectMenus(out, bar, formKey);
    // Removing every "&" strips the mnemonic markers from the captions; the keys are affected too
    // if a name holds one.
    return out.remove(u'&');
}

QStringList ListLangsShort()
{
    return {QStringLiteral("English - English"),
            QStringLiteral("Chinese (Simplified) - 中文（简体）"),
            QStringLiteral("Dutch - Nederlands"),
            QStringLiteral("French - Français"),
            QStringLiteral("German - Deutsch"),
            QStringLiteral("Italian - Italiano"),
            QStringLiteral("Japanese - 日本"),
            QStringLiteral("Korean - 한국의"),
            QStringLiteral("Portuguese - Português"),
            QStringLiteral("Russian - Русский"),
            QStringLiteral("Spanish - Español"),
            QStringLiteral("Swedish - Svenska")};
}

// Only a group whose name matches and that has a "<LANGUAGE_NAME>" tag is used. The nearest
// "xml:lang=" before the end of that tag is searched backwards, and the text between the next two
// quotes is taken, so `xml:lang="de"` gives "de". If a quote is missing, the result stays "".
QString getLangShort(const QString& name)
{
    const QString folder = filetext::dataFolder();
    // Without a data folder there is no shared file to read, so the template's groups get an empty
    // xml:lang value.
    if (folder.isEmpty())
        return QString();
    const QString text = filetext::readUtf8(folder + QStringLiteral("/LocalizationGlobal.xml"));
    QString code;
    filetext::scanGroups(text, [&](const QString& group) {
        static const QString nameTag = QStringLiteral("<LANGUAGE_NAME>");
        static const QString attr = QStringLiteral("xml:lang=");
        const qsizetype nameAt = group.indexOf(nameTag, 0, Qt::CaseInsensitive);
        if (nameAt < 0 || filetext::groupName(group).compare(name, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype nameEnd = nameAt + nameTag.size();
        const qsizetype at = group.lastIndexOf(attr, nameEnd - 1, Qt::CaseInsensitive);
        const qsizetype q1 = at < 0 ? -1 : group.indexOf(u'"', at + attr.size());
        const qsizetype q2 = q1 < 0 ? -1 : group.indexOf(u'"', q1 + 1);
        if (q2 >= 0)
            code = group.mid(q1 + 1, q2 - q1 - 1);
        return true; // the first group of that name decides, damaged or not
    });
    return code;
}

QString templateFolder()
{
    const QString folder = filetext::dataFolder() + QStringLiteral("/Files");
    QDir().mkpath(folder);
    return folder;
}

// If the write succeeds, the file opens in its default application. If it fails, the message shows
// the path with the platform's separators, and false is returned so callers can tell.
bool writeAndOpen(const QString& path, const QString& text)
{
    // Into the template folder only when it is a real folder: a link planted in its place
    // would send the file to another folder of the user.
    if (platform::writeAtomicInRealFolder(path, text.toUtf8())) {
        platform::openExternal(QUrl::fromLocalFile(path));
        return true;
    }
    platform::messageBox(getCaption(QStringLiteral("MSG_FILENOTWRITTEN")) + u'\n' + QDir::toNativeSeparators(path));
    return false;
}

QString transTemplateText()
{
    // The shared file is read once for each listed language. English is marked as a human
    // translation and every other language as a computer one. The empty string becomes a blank
    // line inside each TRANSLATION_ITEMS, where the items are to be filled in.
    QStringList lines{xmlDeclaration(),
                      QStringLiteral("<XML_DIZ_INFO>"),
                      QStringLiteral("<LOCALIZATION_FILE_INFO>"),
                      QStringLiteral("<LOCALIZATION_FILE_VERSION>1.00</LOCALIZATION_FILE_VERSION>"),
                      QStringLiteral("</LOCALIZATION_FILE_INFO>"),
                      QStringLiteral("<DESCRIPTION>This file contains translations for ") + modTessaro::rbProgName
                          + QStringLiteral(" software</DESCRIPTION>"),
                      QStringLiteral("<VARIABLES>Items in brackets like [ProgramName] are variable and should not be "
                                     "translated</VARIABLES>"),
                      QStringLiteral("</XML_DIZ_INFO>"),
                      QStringLiteral("<VERSION_NOTES>1.0 Added English</VERSION_NOTES>")};
    for (const QString& name : ListLangsShort()) {
        const bool human = name == QLatin1String("English - English");
        lines << QStringLiteral("<LANGUAGE_GROUP xml:lang=\"") + getLangShort(name) + QStringLiteral("\">")
              << QStringLiteral("<LANGUAGE_NAME>") + name + QStringLiteral("</LANGUAGE_NAME>")
              << (human ? QStringLiteral("<TRANSLATION_SOURCE>Human</TRANSLATION_SOURCE>")
                        : QStringLiteral("<TRANSLATION_SOURCE>Computer</TRANSLATION_SOURCE>"))
              << QStringLiteral("<TRANSLATION_ITEMS>") << QString() << QStringLiteral("</TRANSLATION_ITEMS>")
              << QStringLiteral("</LANGUAGE_GROUP>");
    }
    // The trailing "\n" ends the file with a newline after the last "</LANGUAGE_GROUP>".
    return lines.join(kNl) + kNl;
}

void makeTransTemplate()
{
    writeAndOpen(templateFolder() + QStringLiteral("/Localization.txt"), transTemplateText());
}

void LaunchTransWindows()
{
    platform::openExternal(QUrl(QStringLiteral("https://translate.google.com/")));
}

QList<TemplateWindow> templateWindows()
{
    // If start-up never set the hook, the list is empty, and the English template then holds only
    // the messages.
    return templateWindowsHook ? templateWindowsHook() : QList<TemplateWindow>();
}

QString collectWindowTexts(const QList<TemplateWindow>& windows)
{
    QString out;
    for (const TemplateWindow& w : windows) {
        // An open window is read as it stands. Otherwise a hidden one is built, and the unique_ptr
        // destroys it once its lines are taken. A window with neither function adds nothing.
        if (QWidget* open = w.open ? w.open() : nullptr) {
            out += getLangXML(open, w.key);
        } else if (w.buildHidden) {
            const std::unique_ptr<QWidget> hidden = w.buildHidden();
            out += getLangXML(hidden.get(), w.key);
        }
    }
    return out;
}

} // namespace modLanguages

namespace modProgramSpecific {

// The English template is a single group with code "en". The windows' item lines come first,
// followed by the text of setMessagesLocal, appended unchanged.
QString languageFileText()
{
    QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<XML_DIZ_INFO>\n"
        "<LOCALIZATION_FILE_INFO>\n"
        "<LOCALIZATION_FILE_VERSION>1.0</LOCALIZATION_FILE_VERSION>\n"
        "</LOCALIZATION_FILE_INFO>\n"
        "<DESCRIPTION>This files containts translations for program components that are shared by all of our "
        "programs.</DESCRIPTION>\n"
        "<VARIABLES>Items in brackets like [ProgramName] are variable and should not be translated</VARIABLES>\n"
        "</XML_DIZ_INFO>\n"
        "<VERSION_NOTES>1.0 Added English</VERSION_NOTES>\n"
        "<LANGUAGE_GROUP xml:lang=\"en\">\n"
        "<LANGUAGE_NAME>English</LANGUAGE_NAME>\n"
        "<TRANSLATION_ITEMS>\n");
    text += modLanguages::collectWindowTexts(modLanguages::templateWindows());
    text += setMessagesLocal();
    text += QStringLiteral("</TRANSLATION_ITEMS>\n</LANGUAGE_GROUP>\n");
    return text;
}

void makeLanguageFile()
{
    // The file name carries the program number, so program number 7 writes "Translation7.txt".
    const QString name = QStringLiteral("Translation") + QString::number(modTessaro::rbProgNumber) + QStringLiteral(".txt");
    modLanguages::writeAndOpen(modLanguages::templateFolder() + u'/' + name, languageFileText());
}

} // namespace modProgramSpecific
