#pragma once
// The system keyring through QtKeychain (the Secret Service, or a KDE wallet: KeyringBackend.h), under
// the service named like the program. A call waits three seconds for the keyring; one it has not
// finished then while the keyring answers waits on a window the keyring shows for us (its
// password, a new keyring, a wallet's dialog), for the parent's answer, up to a minute. A keyring
// that does not answer in that time, or that is missing or refuses, counts as unavailable. The
// insecure fallback of QtKeychain (a plain settings file) is never used. A call's wait handles no
// input: what the parent does meanwhile stays queued for the windows (platform/InputDuringWait.h).
// A read the keyring has not answered yet (its prompt still open) is waited for again by the next
// read of the same key, never asked twice.
#include <QString>

namespace platform {

// NotFound: the keyring holds no such entry. Locked: the entry is in a locked collection whose
// prompt was cancelled or not answered, or a window of the keyring's was not answered in time; for
// a remove, also that the keyring did not show the entry gone (it stays where it is locked).
enum class KeyringStatus { Ok, NotFound, Locked, Unavailable };
enum class KeyringOp { Read, Write, Remove };

// Read fills value; Write stores value; Remove deletes the entry (NotFound when there was none).
KeyringStatus keyringRead(const QString& key, QString& value);
KeyringStatus keyringWrite(const QString& key, const QString& value);
KeyringStatus keyringRemove(const QString& key);

// A call of this program still waits for a keyring that answers: a window of the keyring's, which
// holds the keyboard and the mouse, may be showing for it. Asks the keyring nothing but what it
// holds of the entry, and that only while a call waits.
bool keyringPromptOpen();

// Whether the keyring gives the entry of key without a window of its own. Ok: it holds it where
// it is unlocked (a KDE wallet: the wallet is open); Locked: it would ask first; NotFound: it holds
// none; Unavailable: it did not answer. Asks nothing that shows a window, and waits at most a
// second and a half.
KeyringStatus keyringEntryWithoutPrompt(const QString& key);

// How long a call waits for the keyring, and for the parent's answer to its prompt.
inline constexpr int kKeyringTimeoutMs = 3000;
inline constexpr int kKeyringPromptTimeoutMs = 60000;

} // namespace platform
