#pragma once
// The system keyring (Secret Service through QtKeychain), under the service named like the
// program. A call waits three seconds for the keyring, and a moment more to learn whether it is
// locked; while it is (its prompt for its own password showing) the call waits for the parent's
// answer, up to a minute. A keyring that does not answer in that time, or that is missing or
// refuses, counts as unavailable. The
// insecure fallback of QtKeychain (a plain settings file) is never used. A read the keyring has
// not answered yet (its prompt still open) is waited for again by the next read of the same key,
// never asked twice.
#include <QString>

namespace platform {

// NotFound: the keyring is open and holds no such entry. Locked: it did not give the entry
// because it is locked (its prompt cancelled or not answered), or it could not tell whether it is.
enum class KeyringStatus { Ok, NotFound, Locked, Unavailable };
enum class KeyringOp { Read, Write, Remove };

// Read fills value; Write stores value; Remove deletes the entry (NotFound when there was none).
KeyringStatus keyringRead(const QString& key, QString& value);
KeyringStatus keyringWrite(const QString& key, const QString& value);
KeyringStatus keyringRemove(const QString& key);

// A call of this program still waits for a locked keyring: its prompt, which holds the keyboard
// and the mouse, may be showing. Asks the keyring nothing but whether it is locked, and that
// only while a call waits.
bool keyringPromptOpen();

// How long a call waits for the keyring, and for the parent's answer to its prompt.
inline constexpr int kKeyringTimeoutMs = 3000;
inline constexpr int kKeyringPromptTimeoutMs = 60000;

} // namespace platform
