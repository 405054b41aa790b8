#pragma once
// The application object: its open event (the program's only entry) and the way out.
#include <QString>

#include <functional>
#include <optional>

namespace App {
// Runs once, after the QApplication exists and before any window is shown.
void Event_Open();
// Ends the event loop with exitCode.
void quit(int exitCode);
// Test hook: when set, quit() calls it instead of ending the event loop.
inline std::function<void(int)> quitHook;
// The store could not give "Language" when the sequence began: the built-in default is loaded
// until the start-up decision reads it.
inline bool languageUnread = false;
// Loads the language of that name ("English - English" for an empty name) and its help page.
void loadLanguage(const QString& name);
// The store could not give "LangVersion" when the sequence began, or could not take a new one:
// the language files wait for a version change, or for its stamp, until it reads and takes writes.
inline bool languageFilesUnread = false;
// The store reads again after the opening sequence could not read all of it: does what was left
// (the language files) and loads language when given (the stored one, read with the
// start-up decision). Called with no snapshot of the store open, as it may write.
void storeReadable(const std::optional<QString>& language);
} // namespace App

namespace modDoTessaro {
// Shows the splash window, which leads to the main window.
void launchFull();
} // namespace modDoTessaro
