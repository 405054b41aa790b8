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

// Whether the keyring may be asked about the entry now without a prompt the parent declined.
bool keyringCaughtUpOrOpen()
{
    if (!g_keyringBehind)
        return true;
    switch (platform::keyringEntryWithoutPrompt(kKey)) {
    case platform::KeyringStatus::Ok:
        return true;
    case platform::KeyringStatus::Unavailable:
        g_keyring = KeyringState::Absent;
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

// Removes the entry where the keyring lets it; false when it did not.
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

// A value the preferences hold was stored while no keyring answered, or by an older version:
// either way it is the newer one. It moves into the keyring when one takes it, and leaves the
// preferences only if nobody stored another meanwhile.
void moveIntoKeyring(const QString& stored)
{
    if (writeToKeyring(stored).written)
        modVaultmere::savePrefsValues({{prefKeys::sProxyPass, QString()}, {prefKeys::bProxyPassKeyring, kTrue}},
                                      std::pair{prefKeys::sProxyPass, stored});
    else
        restrictPrefsFile();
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
// the entry with it. Asks nothing that would prompt.
void catchUpKeyring()
{
    if (!g_keyringBehind || g_keyring == KeyringState::Absent || !mayAskKeyring() || !keyringCaughtUpOrOpen())
        return;
    std::optional<QString> stored;
    std::optional<QString> where;
    {
        modVaultmere::PrefsSnapshot read;
        stored = read.value(kKey, QString());
        where = read.value(prefKeys::bProxyPassKeyring, kTrue);
    }
    if (!stored || !where)
        return;
    if (*where != kFalse)
        g_keyringBehind = false; // another copy stored one since
    else if (!stored->isEmpty())
        moveIntoKeyring(*stored);
    else
        removeFromKeyring();
}

} // namespace

bool takeProxyPassword()
{
    if (!proxyPasswordTaken())
        return loadProxyPassword();
    catchUpKeyring();
    return true;
}

bool loadProxyPassword()
{
    // Stands for a mark the store does not hold (a store of an older version): no stored text is
    // a control character.
    const QString noMark(QChar(1));
    std::optional<QString> stored;
    std::optional<QString> where;
    std::optional<QString> auth;
    {
        modVaultmere::PrefsSnapshot read;
        stored = read.value(kKey, QString());
        where = read.value(prefKeys::bProxyPassKeyring, noMark);
        auth = read.value(prefKeys::bProxyAuth, kFalse);
    }
    if (!stored || !where || !auth) {
        // Neither the keyring's value nor an empty one stands in for what the store holds.
        unread(Unread::Store);
        return false;
    }
    // Each load asks a keyring that stopped answering once more.
    g_keyring = KeyringState::Unknown;
    if (!stored->isEmpty()) {
        remember(*stored);
        moveIntoKeyring(*stored);
        return true;
    }
    if (*where == kFalse) {
        remember(QString());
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

namespace {

bool storeOnce(const QString& password)
{
    bool stored = false;
    if (password.isEmpty()) {
        stored = modVaultmere::savePrefsValues({{prefKeys::sProxyPass, QString()}, {prefKeys::bProxyPassKeyring, kFalse}});
        // Nothing reads the keyring's entry any more; it goes where the keyring lets it.
        if (stored)
            removeFromKeyring();
    } else if (const KeyringWrite w = writeToKeyring(password); w.written) {
        stored = modVaultmere::savePrefsValues({{prefKeys::sProxyPass, QString()}, {prefKeys::bProxyPassKeyring, kTrue}});
        // The store keeps saying what it said: so does the keyring, lest the next load take the
        // password the parent was told was not saved.
        if (!stored)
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
