/*
 * Provides a single help window that shows the help page in an embedded HTML viewer. instance()
 * creates the window on the first call, shows it and then runs Event_Open, which picks the help
 * source in order: local localization text, then a Help.xml in the data folder, then, for a
 * language other than English, an offered download, and finally the built-in English help. Each
 * successful path writes strHelpFile whole to temphelp.html in the program folder and loads that
 * file. Closing the window deletes the page and saves the window's placement.
 */
#include "languagefiles/frmHelp.h"

#include "localization/LanguageFileText.h"
#include "languagefiles/modLanguagesFiles.h"
#include "languagefiles/modLanguagesDownload.h"
#include "localization/modLanguages.h"
#include "platform/HTMLViewer.h"
#include "platform/Seams.h"
#include "platform/MenuBarEmpty.h"
#include "foundation/modUsefulFunctions.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QVBoxLayout>
#include <QWebEngineSettings>

// Later calls return the existing window without reloading its help; only the first call shows the
// window and fills it.
frmHelp* frmHelp::instance()
{
    if (!s_instance) {
        s_instance = new frmHelp();
        s_instance->show();
        s_instance->Event_Open();
    }
    return s_instance;
}

frmHelp::frmHelp()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                           | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmHelp"));
    // Closing the window destroys it, so the next open builds a new window and runs Event_Open
    // again.
    setAttribute(Qt::WA_DeleteOnClose);
    // Windows here carry their own menu bars: the help window shows none, so no menu of the
    // main window is offered from it.
    MenuBarEmpty::instance();
    setWindowTitle(QStringLiteral("Help"));
    modUsefulFunctions::designPlacement(this, 600, 400, 600, 400);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    HTMLViewer1 = new platform::HTMLViewer(this);
    HTMLViewer1->setObjectName(QStringLiteral("HTMLViewer1"));
    // Help text may come from the network: no scripts, and the page reaches neither other
    // local files nor the web.
    QWebEngineSettings* settings = HTMLViewer1->page()->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    layout->addWidget(HTMLViewer1);
}

void frmHelp::Event_Open()
{
    sFormName = QStringLiteral("FRMHELP");
    modUsefulFunctions::SizeFormLoad(this, sFormName);

    // Local localization text takes precedence over any Help.xml in the data folder.
    if (!LocalizationLocal().isEmpty()) {
        modLanguages::LoadHelpLocalNew(modLanguages::strLang);
        finishOpen();
        return;
    }

    const QString folder = modLanguages::filetext::dataFolder();
    const bool haveHelpFile = !folder.isEmpty() && QFile::exists(folder + QStringLiteral("/Help.xml"));
    if (haveHelpFile) {
        modLanguages::LoadHelp(modLanguages::strLang);
        finishOpen();
        return;
    }
    // If the question is cancelled or the download fails, nothing is loaded and the window stays
    // open with an empty viewer.
    if (modLanguages::strLang.compare(QLatin1String("English - English"), Qt::CaseInsensitive) != 0) {
        const platform::MsgResult answer = platform::messageBox(modLanguages::getCaption(QStringLiteral("MSG_HELPDL")),
                                                                platform::MsgButtons::OkCancel, this);
        if (answer == platform::MsgResult::Ok && modLanguages::DownloadLanguageHelp()) {
            modLanguages::LoadHelp(modLanguages::strLang);
            finishOpen();
        }
        return;
    }
    // The built-in English help keeps the designed title.
    modLanguages::LoadHelpLocal();
    openHelpFile();
}

// The window is translated before the page is written, so its captions match the language of the
// help.
void frmHelp::finishOpen()
{
    modLanguages::translateForm(this, QStringLiteral("FRMHELP"));
    openHelpFile();
}

void frmHelp::openHelpFile()
{
    const QString folder = modUsefulFunctions::getProgramFolder();
    if (folder.isEmpty())
        return;
    // A fixed name in the program folder means each new page overwrites the previous one.
    const QString page = QDir(folder).filePath(QStringLiteral("temphelp.html"));
    // Only a page written whole is shown: never a stale or half-written one.
    if (!modLanguages::filetext::writeAtomic(page, modLanguages::strHelpFile.toUtf8()))
        return;
    HTMLViewer1->loadFile(page);
    // The path is recorded only after a page was written and loaded, so Event_Close deletes only a
    // page this window wrote.
    fTempHelp = page;
}

void frmHelp::Event_Close()
{
    if (!fTempHelp.isEmpty() && QFile::exists(fTempHelp))
        QFile::remove(fTempHelp);
    savePlacement(this);
}

void frmHelp::closeEvent(QCloseEvent* e)
{
    // Cleanup runs before the base close handling, while the window's geometry can still be saved.
    Event_Close();
    QWidget::closeEvent(e);
}

void frmHelp::changeEvent(QEvent* e)
{
    // State changes such as minimising and maximising are passed on before Qt's own handling.
    windowStateChanged(this, e);
    QWidget::changeEvent(e);
}
