#pragma once
// The exit password in the global preference "txtPassword". It is kept only as an Argon2id hash
// (libsodium) of its case-folded text, so the comparison stays case-insensitive; an empty value
// means that no password is set. A clear value left by an older store is accepted once and then
// replaced by its hash.
#include <QString>

namespace ExitPassword {

// Argon2id hash string of the case-folded text ("" when hashing fails).
QString hash(const QString& clear);
// Is stored a hash made by hash() (and not an old clear value)?
bool isHash(const QString& stored);
// Does typed match stored (a hash, an old clear value, or "" for none)? Letter case is ignored.
bool matches(const QString& typed, const QString& stored);
// Checks typed against the stored "txtPassword"; a matching old clear value is replaced by its
// hash. With nothing stored only the empty text matches.
bool check(const QString& typed);
// Checks typed against a value read earlier (the stay's copy). A matching old clear value is
// replaced by its hash only while the store still holds that very value.
bool check(const QString& typed, const QString& stored);
// Stores a new password: its hash, or "" for none.
void store(const QString& clear);
// Stores a hash made by hash() earlier; anything else is not stored.
void storeHash(const QString& hashed);
// Is an exit password stored?
bool isSet();

} // namespace ExitPassword
