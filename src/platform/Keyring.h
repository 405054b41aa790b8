#pragma once
// The system keyring (Secret Service through QtKeychain), under the service named like the
// program. Each call blocks for at most three seconds; a keyring that does not answer in that
// time, or that is missing or refuses, counts as unavailable. The insecure fallback of
// QtKeychain (a plain settings file) is never used. A read the keyring has not answered yet (its
// prompt still open) is waited for again by the next read of the same key, never asked twice.
#include <QString>

namespace platform {

enum class KeyringStatus { Ok, NotFound, Unavailable };
enum class KeyringOp { Read, Write, Remove };

// Read fills value; Write stores value; Remove deletes the entry (NotFound when there was none).
KeyringStatus keyringRead(const QString& key, QString& value);
KeyringStatus keyringWrite(const QString& key, const QString& value);
KeyringStatus keyringRemove(const QString& key);

// How long a call waits for the keyring.
inline constexpr int kKeyringTimeoutMs = 3000;

} // namespace platform
