#pragma once
// The exit password in the global preference "txtPassword". It is kept only as an Argon2id hash
// (libsodium) of its case-folded text, so the comparison stays case-insensitive; an empty value
// means that no password is set. A clear value left by an older store is accepted once and then
// replaced by its hash.
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ExitPassword {

// Argon2id hash string of the case-folded text ("" when hashing fails).
QString hash(const QString& clear);
// Is stored a hash made by hash() (and not an old clear value)?
bool isHash(const QString& stored);
// Does typed match stored (a hash, an old clear value, or "" for none)? Letter case is ignored.
bool matches(const QString& typed, const QString& stored);
// Checks typed against the stored "txtPassword"; a matching old clear value is replaced by its
// hash. With nothing stored only the empty text matches; a store that cannot be read matches
// nothing.
bool check(const QString& typed);
// Checks typed against a value read earlier (the stay's copy). A matching old clear value is
// replaced by its hash only while the store still holds that very value.
bool check(const QString& typed, const QString& stored);
// Stores a new password: its hash, or "" for none; false when nothing was stored.
bool store(const QString& clear);
// Stores a hash made by hash() earlier; anything else is not stored (false).
bool storeHash(const QString& hashed);
// Is an exit password stored? nullopt when the store could not be read.
std::optional<bool> isSet();

// Tries at the exit. After three wrong tries in a row each further try waits 2^(n-3) seconds
// (n wrong in a row, at most five minutes) from the last wrong one, and no check is made while
// it runs; a right password starts the count again. The count and the time of the last wrong
// try live in memory and in the global preference "exitPasswordWrongTries", so that a restart
// of the program (a power cut, a session ended from the keyboard) gives no fresh tries.
// The clock is modKidBrowser::kidNow().
enum class Try { Right, Wrong, Waiting };
// One try: Waiting (nothing checked) while a wait runs, else one check of typed against stored.
Try attempt(const QString& typed, const QString& stored);
// Wrong tries in a row.
int wrongTries();
// Milliseconds before the next try is taken; 0 when one may be made now.
qint64 waitLeftMs();
// Reads the count from the store (the first try of a run reads it too). A damaged value counts
// as three wrong tries made now; a time ahead of the clock counts as now.
void loadTries();
// The same from a stored value read by the caller.
void loadTries(const QString& stored);
// Keeps field and button disabled while a wait runs and enables them when it ends; the field then
// takes the keyboard focus again (at once, or when its window is next activated). note, when
// given, says how many seconds are left while the wait runs and is hidden otherwise.
void guard(QLineEdit* field, QPushButton* button, QLabel* note = nullptr);
// Brings the guarded controls up to date with the clock (their timer does it when a wait ends).
void refreshGuards();
// Hash verifications made so far (tests count them).
inline int verifications = 0;

} // namespace ExitPassword
