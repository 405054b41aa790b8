// The proxy settings in one value, and the proxy password: kept in the system keyring, in the
// preferences only where no keyring answers, and in memory for the fetch, which may run on any
// thread.
#include "foundation/modUsefulFunctions.h"
#include "foundation/PrefKeys.h"

#include "platform/Keyring.h"
#include "foundation/modVaultmere.h"

#include <QFile>
#include <QFileInfo>

#include <mutex>
#include <optional>

namespace modUsefulFunctions {

namespace {

const QString kKey = prefKeys::sProxyPass;

std::mutex g_mutex;
QString g_password;
// Memory holds the stored password only once a load has read it (or a new one was stored): not
// at start, which asks the keyring nothing, and not after a load the store could not answer.
bool g_taken = false;

// Whether the keyring answered. Once it fails to, later stores of the session go straight to
// the preferences instead of each waiting for it again.
enum class KeyringState { Unknown, Answering, Absent };
KeyringState g_keyring = KeyringState::Unknown;

void remember(const QString& password)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_password = password;
    g_taken = true;
}

bool storeInKeyring(const QString& password)
{
    if (g_keyring == KeyringState::Absent)
        return false;
    const platform::KeyringStatus status
        = password.isEmpty() ? platform::keyringRemove(kKey) : platform::keyringWrite(kKey, password);
    if (status == platform::KeyringStatus::Unavailable) {
        g_keyring = KeyringState::Absent;
        return false;
    }
    g_keyring = KeyringState::Answering;
    return true;
}

void emptyPreference()
{
    if (!modVaultmere::getPrefsData(kKey, QString()).isEmpty())
        modVaultmere::savePrefsData(kKey, QString());
}

// The preference file may predate the rule that it is created for its owner alone.
void restrictPrefsFile()
{
    const QString path = modVaultmere::prefsPath;
    if (!path.isEmpty() && QFileInfo(path).isFile())
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void storeInPreferences(const QString& password)
{
    restrictPrefsFile();
    modVaultmere::savePrefsData(kKey, password);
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

bool takeProxyPassword()
{
    return proxyPasswordTaken() || loadProxyPassword();
}

bool loadProxyPassword()
{
    const std::optional<QString> read = modVaultmere::readPrefsData(kKey, QString());
    if (!read) {
        // Neither the keyring's older value nor an empty one stands in for what the store holds.
        std::lock_guard<std::mutex> lock(g_mutex);
        g_password.clear();
        g_taken = false;
        return false;
    }
    g_keyring = KeyringState::Unknown;
    const QString stored = *read;
    QString kept;
    switch (platform::keyringRead(kKey, kept)) {
    case platform::KeyringStatus::Unavailable:
        g_keyring = KeyringState::Absent;
        if (!stored.isEmpty())
            restrictPrefsFile();
        remember(stored);
        return true;
    case platform::KeyringStatus::Ok:
    case platform::KeyringStatus::NotFound:
        g_keyring = KeyringState::Answering;
        break;
    }
    if (stored.isEmpty()) {
        remember(kept);
        return true;
    }
    // A value in the preferences was stored while no keyring answered, or before one was
    // used: either way it is the newer one.
    if (storeInKeyring(stored))
        emptyPreference();
    else
        restrictPrefsFile();
    remember(stored);
    return true;
}

void storeProxyPassword(const QString& password)
{
    if (storeInKeyring(password))
        emptyPreference();
    else
        storeInPreferences(password);
    remember(password);
}

} // namespace modUsefulFunctions
