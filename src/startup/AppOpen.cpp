// The opening sequence: identity, preference database, messages, language files and the
// chosen language, then the start-up window's decision. No window opens before it ends; its
// waits on the store share one bound, and what the store could not give is read once it can.
#include "languagefiles/modLanguagesFiles.h"
#include "foundation/PrefKeys.h"
#include "kidmode/modKidBrowser.h"
#include "localization/modLanguages.h"
#include "startup/App.h"
#include "startup/Wiring.h"
#include "startup/frmStartup.h"
#include "foundation/modTessaro.h"
#include "foundation/modUsefulFunctions.h"
#include "foundation/modVaultmere.h"
#include "platform/WriteAtomic.h"

#include <QCoreApplication>

void modTessaro::eventAppOpen()
{
    startup::wireFloors();
    modDoTessaro::doTessaro();
    // Message boxes take their title from the application's name, not from the executable's.
    QCoreApplication::setApplicationName(modTessaro::rbProgName);
    modProgramSpecific::doInitProgram();
    modVaultmere::setDBPaths();
    // Writes cut short by a crash or a kill leave their temporary files beside the data files
    // and the thumbnails.
    platform::removeLeftoverTempFiles(modUsefulFunctions::getProgramFolder(), modKidBrowser::thumbFolderEnding);
    // Before the database is created, so that its failure message has a text.
    modLanguages::setMessages();
    // Also for an existing file: one left without its table or damaged is mended here.
    modVaultmere::createDatabase();
    // The proxy password is not taken here: the keyring may ask for its own password in a
    // window, which a start that goes to Kid Mode would cover. What needs it takes it.
    App::languageFilesUnread = !modLanguages::createLanguageFiles();
    modLanguages::aLangList = modLanguages::ListLangs();
    const std::optional<QString> language = modVaultmere::readPrefsData(prefKeys::Language, modLanguages::constLang(QString()));
    App::loadLanguage(language.value_or(modLanguages::constLang(QString())));
    App::languageUnread = !language;
}

void App::loadLanguage(const QString& name)
{
    languageUnread = false;
    modLanguages::strLang = name.isEmpty() ? QStringLiteral("English - English") : name;
    modLanguages::LoadLang(modLanguages::strLang);
    modLanguages::LoadHelp(modLanguages::strLang);
}

void modProgramSpecific::eventFormUnload()
{
    App::quit(0);
}

void App::storeReadable(const std::optional<QString>& language)
{
    // Even when it is left undone (its stamp not stored), the step may have written the files:
    // the language is loaded from them again.
    const bool languageFilesTried = languageFilesUnread;
    if (languageFilesTried && modLanguages::createLanguageFiles())
        languageFilesUnread = false;
    if (language)
        loadLanguage(*language);
    else if (languageFilesTried)
        loadLanguage(modLanguages::strLang);
}

void App::Event_Open()
{
    // Every store call before the first window shows, whether the waiting window, the agreement
    // or the splash, shares one wait: another program keeping the store busy delays that window
    // by one bound, not by one per call.
    const modVaultmere::ActionWait beforeTheFirstWindow;
    modTessaro::eventAppOpen();
    // Creating the start-up window makes the decision, once: a second run would only wait on a
    // held store a second time.
    frmStartup::instance();
}

void App::quit(int exitCode)
{
    // A stay ends by its exit password or its time, never by the program quitting under it.
    if (modKidBrowser::bKidsMode)
        return;
    if (quitHook) {
        quitHook(exitCode);
        return;
    }
    QCoreApplication::exit(exitCode);
}
