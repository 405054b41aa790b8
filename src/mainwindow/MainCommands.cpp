/*
 * Routes menu and toolbar commands by name to their handlers. Named operations can be overridden
 * with setOperation; runOperation uses a stored handler, otherwise the built-in one in
 * defaultOperation. Edit commands act on the focused line edit, text area or web viewer, else on
 * the main viewer. In Kid Mode only Edit commands from the menu are carried out. Stored handlers
 * and the viewer provider are process-wide statics cleared by resetOperations.
 */
#include "mainwindow/MainCommands.h"

#include "kidmode/KidSession.h"
#include "kidmode/modKidBrowser.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/modMainForm.h"
#include "platform/HTMLViewer.h"
#include "settings/frmSettings.h"
#include "sites/frmAdd.h"
#include "sites/frmSites.h"
#include "foundation/modTessaro.h"

#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWidget>

namespace MainCommands {

namespace {

QHash<QString, std::function<void()>>& operations()
{
    // A function-local static is built on first use and shared by every caller.
    static QHash<QString, std::function<void()>> ops;
    return ops;
}

std::function<platform::HTMLViewer*()>& viewerProvider()
{
    // Empty until set, in which case mainViewer searches the top-level windows.
    static std::function<platform::HTMLViewer*()> provider;
    return provider;
}

void showWindow(QWidget* w)
{
    if (!w)
        return;
    // Raising and activating also bring an already open window to the front.
    w->show();
    w->raise();
    w->activateWindow();
}

void defaultOperation(const QString& op)
{
    if (op == opAddWebsiteClick) {
        frmAdd* w = frmAdd::instance();
        showWindow(w);
        w->updateForm();
    } else if (op == opSettings) {
        showWindow(frmSettings::instance());
    } else if (op == opSites) {
        showWindow(frmSites::instance());
    } else if (op == opFullscreenStart) {
        modKidBrowser::FullscreenStart();
    } else if (op == opQuit) {
        // Quit closes the main window when there is one; with none it calls the unload routine
        // directly.
        if (QWidget* w = modMainForm::controls.window)
            w->close();
        else
            modProgramSpecific::eventFormUnload();
    }
}

bool is(const QString& name, const char* command)
{
    // The comparison ignores case, so "mnuback" matches "mnuBack".
    return name.compare(QLatin1String(command), Qt::CaseInsensitive) == 0;
}

} // namespace

void setOperation(const QString& op, std::function<void()> fn)
{
    // An empty function removes the override, so the operation returns to its built-in handler.
    if (fn)
        operations().insert(op, std::move(fn));
    else
        operations().remove(op);
}

void runOperation(const QString& op)
{
    const auto it = operations().constFind(op);
    if (it != operations().constEnd()) {
        const std::function<void()> fn = it.value();  // the call may replace the entry
        fn();
        return;
    }
    // Without a stored handler the built-in one runs, which ignores names it does not know.
    defaultOperation(op);
}

void resetOperations()
{
    operations().clear();
    viewerProvider() = nullptr;
}

void setViewerProvider(std::function<platform::HTMLViewer*()> provider)
{
    viewerProvider() = std::move(provider);
}

platform::HTMLViewer* mainViewer()
{
    // A set provider is used even when it returns nullptr; the window search is not tried then.
    if (viewerProvider())
        return viewerProvider()();
    // The main window's viewer, without creating the window.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // The first top-level frmMain found supplies its viewer.
        if (auto* main = qobject_cast<frmMain*>(w))
            return main->HTMLViewer1;
    }
    return nullptr;
}

bool dispatchMenuCommand(const QString& name)
{
    // During a stay in Kid Mode nothing of the parent's may open, nor may the program quit:
    // only the Edit commands stay (they act on the focused field).
    if (modKidBrowser::bKidsMode)
        return editCommand(name);
    if (is(name, "mnuAboutThis") || is(name, "mnuChangeLanguages") || is(name, "mnuViewHelp")) {
        modMainForm::handleMenuGlobal(name);
        return true;
    }
    if (is(name, "mnuAddWebsite")) {
        runOperation(opAddWebsiteClick);
        return true;
    }
    if (is(name, "mnuEditSites")) {
        runOperation(opSites);
        return true;
    }
    if (is(name, "mnuSettings")) {
        runOperation(opSettings);
        return true;
    }
    if (is(name, "mnuKidMode")) {
        runOperation(opFullscreenStart);
        return true;
    }
    if (is(name, "mnuBack") || is(name, "mnuForward") || is(name, "mnuHome")) {
        // Without a viewer the navigation command does nothing but still counts as handled.
        if (platform::HTMLViewer* v = mainViewer()) {
            if (is(name, "mnuBack"))
                modKidBrowser::webBack(v);
            else if (is(name, "mnuForward"))
                modKidBrowser::webForward(v);
            else
                modKidBrowser::webHome(v);
        }
        return true;
    }
    if (is(name, "FileQuit")) {
        runOperation(opQuit);
        return true;
    }
    // Any other name is tried as an Edit command; false means no command of this name was handled.
    return editCommand(name);
}

bool dispatchToolbarCommand(const QString& name)
{
    // In Kid Mode no toolbar command is handled, including Edit ones.
    if (modKidBrowser::bKidsMode)
        return false;
    return modMainForm::handleTbMainClickGlobal(name);
}

// One value per Edit command lets the focus target be found once and the command applied to
// whichever kind of field it is.
enum class EditOp { Undo, Cut, Copy, Paste, Clear, SelectAll };

// QPlainTextEdit and QTextEdit share these members but no base class that has them.
template <class Area>
void applyToTextArea(Area* area, EditOp op)
{
    switch (op) {
    case EditOp::Undo: area->undo(); break;
    case EditOp::Cut: area->cut(); break;
    case EditOp::Copy: area->copy(); break;
    case EditOp::Paste: area->paste(); break;
    // Only the selected text is removed; with no selection the cursor removes nothing.
    case EditOp::Clear: area->textCursor().removeSelectedText(); break;
    case EditOp::SelectAll: area->selectAll(); break;
    }
}

bool editCommand(const QString& name)
{
    using Op = EditOp;
    Op op;
    if (is(name, "EditUndo"))
        op = Op::Undo;
    else if (is(name, "EditCut"))
        op = Op::Cut;
    else if (is(name, "EditCopy"))
        op = Op::Copy;
    else if (is(name, "EditPaste"))
        op = Op::Paste;
    else if (is(name, "EditClear"))
        op = Op::Clear;
    else if (is(name, "EditSelectAll"))
        op = Op::SelectAll;
    else
        return false;

    QWidget* focus = QApplication::focusWidget();
    // A non-editable combo box has no line edit, so focus becomes null and the command goes to the
    // main viewer.
    if (auto* combo = qobject_cast<QComboBox*>(focus))
        focus = combo->lineEdit();
    if (auto* field = qobject_cast<QLineEdit*>(focus)) {
        switch (op) {
        case Op::Undo: field->undo(); break;
        case Op::Cut: field->cut(); break;
        case Op::Copy: field->copy(); break;
        case Op::Paste: field->paste(); break;
        case Op::Clear:
            // Delete removes a selection; with none, the character after the cursor stays.
            if (field->hasSelectedText())
                field->del();
            break;
        case Op::SelectAll: field->selectAll(); break;
        }
        return true;
    }
    if (auto* area = qobject_cast<QPlainTextEdit*>(focus)) {
        applyToTextArea(area, op);
        return true;
    }
    if (auto* area = qobject_cast<QTextEdit*>(focus)) {
        applyToTextArea(area, op);
        return true;
    }

    // The viewer holding the focus (its focus proxy is a child of the view), else the main one.
    QWebEngineView* view = nullptr;
    // The walk goes from the focused widget up through its parents to the first web view.
    for (QWidget* w = focus; w && !view; w = w->parentWidget())
        view = qobject_cast<QWebEngineView*>(w);
    if (!view)
        view = mainViewer();
    // With no viewer or no page the command still counts as handled, so the caller looks no
    // further.
    if (!view || !view->page())
        return true;
    switch (op) {
    case Op::Undo: view->page()->triggerAction(QWebEnginePage::Undo); break;
    case Op::Cut: view->page()->triggerAction(QWebEnginePage::Cut); break;
    case Op::Copy: view->page()->triggerAction(QWebEnginePage::Copy); break;
    case Op::Paste: view->page()->triggerAction(QWebEnginePage::Paste); break;
    case Op::SelectAll: view->page()->triggerAction(QWebEnginePage::SelectAll); break;
    // Text inputs report their selection through selectionStart and selectionEnd, other elements
    // through the document selection; the script runs in the application world, apart from the
    // page's own scripts.
    case Op::Clear:
        // Chromium has no page action for deleting the selection; the editing command does it.
        // With nothing selected the command would delete the character before the caret.
        view->page()->runJavaScript(QStringLiteral(
                                        "(function () {"
                                        " var e = document.activeElement;"
                                        " var selected = e && typeof e.selectionStart === 'number'"
                                        "   ? e.selectionStart !== e.selectionEnd"
                                        "   : !window.getSelection().isCollapsed;"
                                        " if (selected) document.execCommand('delete');"
                                        "})();"),
                                    QWebEngineScript::ApplicationWorld);
        break;
    }
    return true;
}

} // namespace MainCommands
