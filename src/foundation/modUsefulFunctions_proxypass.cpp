// The proxy settings in one value, and the proxy password: kept in the system keyring, in the
// preferences only where no keyring answers, and in memory for the fetch, which may run on any
// thread. The store says where it is ("bProxyPassKeyring"), so that a keyring that does not give
// it (locked, its prompt cancelled, gone from the bus) is never taken for one that has none.
#include "foundation/modUsefulFunctions.h"
#include "foundation/PrefKeys.h"

#include "platform/Keyring.h"
#include "foundation/modVaultmere.h"

#include <QAbstractEventDispatcher>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThread>

#include <mutex>
#include <utility>
#include <optional>

namespace modUsefulFunctions {

namespace {

const QString kKey = prefKeys::sProxyPass;

std::mutex g_mutex;
QString g_password;
// Memory holds the stored password only once a load has read it (or a new one was stored): not
// at start, which asks the keyring nothing, and not after a load that could not read it.
bool g_taken = false;
// Why the last load could not read it.
enum class Unread { Store, KeyringLocked, KeyringMissing, MarkDamaged };
Unread g_unread = Unread::Store;

// Whether the keyring answered. Once it fails to, later stores of the session go straight to
// the preferences instead of each waiting for it again.
enum class KeyringState { Unknown, Answering, Absent };
KeyringState g_keyring = KeyringState::Unknown;

// The keyring holds an entry that the stored password did not replace or remove, since it did not
// give its value: its prompt was cancelled, the parent's answer for the typing and after it. It is
// asked again only where it gives the entry without a prompt; the next need then brings it in line
// with the store.
bool g_keyringBehind = false;

// Asked whether it gives the entry without a prompt, the keyring did not answer in the wait: not
// now, which is no sign that there is no keyring. The stores that follow ask it nothing; the next
// need asks again.
bool g_keyringNotNow = false;

// The keyring may still hold the entry of a password the parent cleared, since it did not let it
// go then; the store says so too ("bProxyPassLeftInKeyring"), for the next start.
bool g_keyringLeft = false;

// Whether the keyring may be asked about the entry now without a prompt the parent declined.
bool keyringCaughtUpOrOpen()
{
    if (!g_keyringBehind)
        return true;
    if (g_keyringNotNow)
        return false;
    switch (platform::keyringEntryWithoutPrompt(kKey)) {
    case platform::KeyringStatus::Ok:
        return true;
    case platform::KeyringStatus::Unavailable:
        g_keyringNotNow = true;
        break;
    case platform::KeyringStatus::Locked:
    case platform::KeyringStatus::NotFound:
        break;
    }
    return false;
}

// A keyring that did not give the password is asked once an action (a click, a window opened):
// the fetches and windows of that action take the answer it gave, and the parent is told once.
// The action ends when the event loop that ran it waits again; boxes shown meanwhile run loops of
// their own, deeper down, which do not end it. A thread without an event loop keeps nothing.
struct Refusal {
    bool active = false;
    bool told = false;
    int loopLevel = 0;
    Unread why = Unread::KeyringLocked;
};
Refusal g_refusal;

int loopLevel()
{
    return QThread::currentThread()->loopLevel();
}

void keyringRefused(Unread why)
{
    g_refusal = Refusal();
    const int level = loopLevel();
    if (level == 0)
        return;
    g_refusal.active = true;
    g_refusal.loopLevel = level;
    g_refusal.why = why;
    static QPointer<QAbstractEventDispatcher> watched;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher && watched != dispatcher) {
        watched = dispatcher;
        QObject::connect(
            dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
            [] {
                if (g_refusal.active && loopLevel() <= g_refusal.loopLevel)
                    g_refusal = Refusal();
            },
            Qt::DirectConnection);
    }
}

// The keyring is left alone during a Kid Mode stay, and once it refused in this action (a damaged
// mark is no answer of the keyring's).
bool mayAskKeyring()
{
    if (kidModeStayHook && kidModeStayHook())
        return false;
    return !g_refusal.active || g_refusal.why == Unread::MarkDamaged;
}

void remember(const QString& password)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_password = password;
    g_taken = true;
}

void unread(Unread why)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_password.clear();
    g_taken = false;
    g_unread = why;
}

// What the keyring held before a write, so that a write the store then does not follow can be
// taken back.
struct KeyringWrite {
    bool written = false;
    QString value;
    std::optional<QString> former; // none: it held no entry
};

// A write counts only once the keyring gives the value back: a locked one may answer that it
// wrote and keep what it had. An entry whose value the keyring did not give (locked, its prompt
// cancelled) is never written over, since a take-back could not restore it: the password stays
// out of the keyring, and the parent meets no further prompt. A keyring that does not answer at all
// is not asked twice.
KeyringWrite writeToKeyring(const QString& password)
{
    KeyringWrite w;
    if (g_keyring == KeyringState::Absent || !mayAskKeyring() || !keyringCaughtUpOrOpen())
        return w;
    QString former;
    switch (platform::keyringRead(kKey, former)) {
    case platform::KeyringStatus::Ok:
        w.former = former;
        break;
    case platform::KeyringStatus::NotFound:
        break;
    case platform::KeyringStatus::Locked:
        g_keyringBehind = true;
        return w;
    case platform::KeyringStatus::Unavailable:
        g_keyring = KeyringState::Absent;
        return w;
    }
    QString back;
    if (platform::keyringWrite(kKey, password) != platform::KeyringStatus::Ok
        || platform::keyringRead(kKey, back) != platform::KeyringStatus::Ok || back != password) {
        g_keyring = KeyringState::Absent;
        return w;
    }
    g_keyring = KeyringState::Answering;
    g_keyringBehind = false;
    w.written = true;
    w.value = password;
    return w;
}

// Removes the entry where the keyring lets it; false when it did not show it gone.
bool removeFromKeyring()
{
    if (g_keyring == KeyringState::Absent || !mayAskKeyring() || !keyringCaughtUpOrOpen())
        return false;
    switch (platform::keyringRemove(kKey)) {
    case platform::KeyringStatus::Ok:
    case platform::KeyringStatus::NotFound:
        g_keyringBehind = false;
        return true;
    case platform::KeyringStatus::Unavailable:
        g_keyring = KeyringState::Absent;
        break;
    case platform::KeyringStatus::Locked:
        break;
    }
    return false;
}

// Puts back what the keyring held before w, while it still holds what w wrote: a newer password
// another copy wrote meanwhile stays.
void takeBack(const KeyringWrite& w)
{
    if (!w.written)
        return;
    QString now;
    if (platform::keyringRead(kKey, now) != platform::KeyringStatus::Ok || now != w.value)
        return;
    if (w.former)
        platform::keyringWrite(kKey, *w.former);
    else
        platform::keyringRemove(kKey);
}

// The preference file may predate the rule that it is created for its owner alone.
void restrictPrefsFile()
{
    const QString path = modVaultmere::prefsPath;
    if (!path.isEmpty() && QFileInfo(path).isFile())
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

// What the store says once the keyring holds the password: there, and nothing left behind.
modVaultmere::Values inKeyring()
{
    return {{prefKeys::sProxyPass, QString()}, {prefKeys::bProxyPassKeyring, kTrue}, {prefKeys::bProxyPassLeftInKeyring, QString()}};
}

// A value the preferences hold was stored while no keyring answered, or by an older version:
// either way it is the newer one. It moves into the keyring when one takes it, and leaves the
// preferences only if nobody stored another meanwhile; otherwise the keyring gets back what it
// held (a newer password the other copy stored there stays). False when the store no longer holds
// stored: memory is older than the store.
bool moveIntoKeyring(const QString& stored)
{
    const KeyringWrite w = writeToKeyring(stored);
    if (!w.written) {
        restrictPrefsFile();
        return true;
    }
    if (modVaultmere::savePrefsValues(inKeyring(), std::pair{prefKeys::sProxyPass, stored})) {
        g_keyringLeft = false;
        return true;
    }
    takeBack(w);
    const std::optional<QString> now = modVaultmere::readPrefsData(kKey, QString());
    return !now || *now == stored;
}

// Marks the entry of a cleared password gone from the keyring, unless another copy left one since.
void leftEntryGone()
{
    g_keyringLeft = false;
    modVaultmere::savePrefsValues({{prefKeys::bProxyPassLeftInKeyring, QString()}},
                                  std::pair{prefKeys::bProxyPassLeftInKeyring, kTrue});
}

} // namespace

QString getProxyPassword()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_password;
}

bool proxyPasswordTaken()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_taken;
}

bool proxyPasswordKeyringUnread()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return !g_taken && g_unread == Unread::KeyringLocked;
}

bool proxyPasswordNotInKeyring()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return !g_taken && g_unread == Unread::KeyringMissing;
}

bool proxyPasswordMarkDamaged()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return !g_taken && g_unread == Unread::MarkDamaged;
}

void proxyPasswordRefused()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_taken)
        return;
    g_password.clear();
    g_taken = false;
    g_unread = Unread::Store;
}

bool tellKeyringUnread()
{
    if (!g_refusal.active)
        return true;
    const bool first = !g_refusal.told;
    g_refusal.told = true;
    return first;
}

void endKeyringAction()
{
    g_refusal = Refusal();
}

namespace {

// A password the store keeps in the preferences because the parent declined the keyring's prompt
// moves into the keyring once it gives its entry without one; a password cleared meanwhile takes
// the entry with it, as does one cleared while the keyring did not let its entry go. Asks nothing
// that would prompt. False when memory turned out older than the store.
bool catchUpKeyring()
{
    if (!g_keyringBehind && !g_keyringLeft)
        return true;
    // A need asks a keyring that did not answer in time once more.
    g_keyringNotNow = false;
    if (g_keyring == KeyringState::Absent || !mayAskKeyring())
        return true;
    const platform::KeyringStatus entry = platform::keyringEntryWithoutPrompt(kKey);
    if (entry == platform::KeyringStatus::Unavailable) {
        g_keyringNotNow = true;
        return true;
    }
    if (entry == platform::KeyringStatus::Locked)
        return true;
    std::optional<QString> stored;
    std::optional<QString> where;
    {
        modVaultmere::PrefsSnapshot read;
        stored = read.value(kKey, QString());
        where = read.value(prefKeys::bProxyPassKeyring, kTrue);
    }
    if (!stored || !where)
        return true;
    if (*where != kFalse) {
        // Another copy stored one since, into the keyring: memory is older.
        g_keyringBehind = false;
        return false;
    }
    if (stored->isEmpty()) {
        if (entry == platform::KeyringStatus::NotFound || removeFromKeyring()) {
            g_keyringBehind = false;
            leftEntryGone();
        }
    } else if (entry == platform::KeyringStatus::Ok && !moveIntoKeyring(*stored)) {
        return false;
    }
    return getProxyPassword() == *stored;
}

} // namespace

bool takeProxyPassword()
{
    if (!proxyPasswordTaken())
        return loadProxyPassword();
    if (catchUpKeyring())
        return true;
    // What the store holds now is sent, not what memory held.
    unread(Unread::Store);
    return loadProxyPassword();
}

namespace {

// One reading of the store; none when a move of the password into the keyring found the store
// changed meanwhile, which is then read again.
std::optional<bool> loadOnce()
{
    // Stands for a mark the store does not hold (a store of an older version): no stored text is
    // a control character.
    const QString noMark(QChar(1));
    std::optional<QString> stored;
    std::optional<QString> where;
    std::optional<QString> auth;
    std::optional<QString> left;
    {
        modVaultmere::PrefsSnapshot read;
        stored = read.value(kKey, QString());
        where = read.value(prefKeys::bProxyPassKeyring, noMark);
        auth = read.value(prefKeys::bProxyAuth, kFalse);
        left = read.value(prefKeys::bProxyPassLeftInKeyring, QString());
    }
    if (!stored || !where || !auth || !left) {
        // Neither the keyring's value nor an empty one stands in for what the store holds.
        unread(Unread::Store);
        return false;
    }
    // Each load asks a keyring that stopped answering, or did not answer in time, once more.
    g_keyring = KeyringState::Unknown;
    g_keyringNotNow = false;
    // A password the keyring holds now replaced whatever a clear left there.
    g_keyringLeft = *left == kTrue && *where == kFalse;
    if (!stored->isEmpty()) {
        remember(*stored);
        if (!moveIntoKeyring(*stored))
            return std::nullopt;
        return true;
    }
    if (*where == kFalse) {
        remember(QString());
        if (g_keyringLeft && !catchUpKeyring())
            return std::nullopt;
        return true;
    }
    const bool older = *where == noMark;
    if (!older && *where != kTrue) {
        // A damaged mark says neither where the password is nor that there is none: the parent
        // types it again, once told so in this action.
        if (!g_refusal.active)
            keyringRefused(Unread::MarkDamaged);
        unread(Unread::MarkDamaged);
        return false;
    }

    // The keyring keeps it ("True"), or the store is older than the mark and it may.
    const bool asked = mayAskKeyring();
    std::optional<QString> kept;
    Unread why = g_refusal.active && g_refusal.why != Unread::MarkDamaged ? g_refusal.why : Unread::KeyringLocked;
    if (asked) {
        QString value;
        switch (platform::keyringRead(kKey, value)) {
        case platform::KeyringStatus::Ok:
            g_keyring = KeyringState::Answering;
            kept = value;
            break;
        case platform::KeyringStatus::NotFound:
            // An open keyring without the entry.
            g_keyring = KeyringState::Answering;
            why = Unread::KeyringMissing;
            break;
        case platform::KeyringStatus::Locked:
            g_keyring = KeyringState::Answering;
            why = Unread::KeyringLocked;
            break;
        case platform::KeyringStatus::Unavailable:
            g_keyring = KeyringState::Absent;
            why = Unread::KeyringLocked;
            break;
        }
    }
    // An older store is marked only while no copy of the program marked it meanwhile.
    const auto markOlder = [](const QString& mark) {
        modVaultmere::savePrefsValues({{prefKeys::bProxyPassKeyring, mark}}, std::pair{prefKeys::bProxyPassKeyring, QString()});
    };
    if (kept) {
        remember(*kept);
        if (older)
            markOlder(kTrue);
        return true;
    }
    if (asked && older) {
        // An older store whose open keyring has no entry has none, as older versions took it; so
        // has one that sends no password, whatever the keyring did not give.
        if (why == Unread::KeyringMissing) {
            remember(QString());
            markOlder(kFalse);
            return true;
        }
        if (!cBool(*auth)) {
            remember(QString());
            return true;
        }
    }
    if (asked)
        keyringRefused(why);
    unread(why);
    return false;
}

} // namespace

bool loadProxyPassword()
{
    // Another copy that stores a password during each of two readings leaves memory with the
    // second.
    std::optional<bool> taken = loadOnce();
    if (!taken)
        taken = loadOnce();
    return taken.value_or(true);
}

namespace {

bool storeOnce(const QString& password)
{
    bool stored = false;
    if (password.isEmpty()) {
        // Nothing reads the keyring's entry any more; it goes where the keyring lets it, and until
        // the keyring shows it gone the store says it may be left there.
        stored = modVaultmere::savePrefsValues({{prefKeys::sProxyPass, QString()},
                                                {prefKeys::bProxyPassKeyring, kFalse},
                                                {prefKeys::bProxyPassLeftInKeyring, kTrue}});
        if (stored) {
            g_keyringLeft = true;
            if (removeFromKeyring())
                leftEntryGone();
        }
    } else if (const KeyringWrite w = writeToKeyring(password); w.written) {
        stored = modVaultmere::savePrefsValues(inKeyring());
        // The store keeps saying what it said: so does the keyring, lest the next load take the
        // password the parent was told was not saved.
        if (stored)
            g_keyringLeft = false;
        else
            takeBack(w);
    } else {
        restrictPrefsFile();
        stored = modVaultmere::savePrefsValues({{prefKeys::sProxyPass, password}, {prefKeys::bProxyPassKeyring, kFalse}});
    }
    // Memory follows the store: what it did not take is read again from it by the next reading.
    if (stored)
        remember(password);
    else
        unread(Unread::Store);
    return stored;
}

// A store asked for while another runs (from inside one of its waits) never runs inside it, and
// cannot wait for it, which waits under it: it is refused, and the running one answers for its own
// text.
bool g_storing = false;

} // namespace

bool storeProxyPassword(const QString& password)
{
    if (g_storing)
        return false;
    g_storing = true;
    const bool stored = storeOnce(password);
    g_storing = false;
    return stored;
}

} // namespace modUsefulFunctions
