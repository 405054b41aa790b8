#pragma once
// Developer tools behind the language window's hidden buttons: the English template of the
// windows' texts and messages, the empty multi-language template, and the offered language list.
// All three files go to the data folder's "Files" child.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace modLanguages {

// The texts window shows now as item lines keyed for the window translator, "&" removed.
QString getLangXML(QWidget* window, const QString& formKey);

// The twelve languages of the multi-language template, in its order.
QStringList ListLangsShort();
// The "xml:lang=" code of the shared language file's group named name (case ignored); "" when
// there is none or the group is damaged.
QString getLangShort(const QString& name);

// "Files" in the data folder, created when missing (the path even when it could not be made).
QString templateFolder();
// The multi-language template's text.
QString transTemplateText();
// Writes "Localization.txt" to the template folder and opens it.
void makeTransTemplate();
// Opens a public web-translation service's start page in the default browser.
void LaunchTransWindows();
// Writes path whole and opens it; a file that could not be written is named in a message box.
// A link at path is replaced, never written through, and path's folder must be a real folder.
bool writeAndOpen(const QString& path, const QString& text);

// A window whose texts go into the English template: the open one when there is one, else one
// built hidden for the collection and destroyed after it.
struct TemplateWindow {
    QString key;
    std::function<QWidget*()> open;
    std::function<std::unique_ptr<QWidget>()> buildHidden;
};
// The windows of the English template, in its order; start-up sets the hook, as it knows every
// window (startup/Wiring.cpp).
inline std::function<QList<TemplateWindow>()> templateWindowsHook;
QList<TemplateWindow> templateWindows();
// The item lines of each window in turn.
QString collectWindowTexts(const QList<TemplateWindow>& windows);

} // namespace modLanguages

namespace modProgramSpecific {
// The English template's text: the windows' item lines and the built-in messages.
QString languageFileText();
// Writes "Translation" + program number + ".txt" to the template folder and opens it.
void makeLanguageFile();
} // namespace modProgramSpecific
