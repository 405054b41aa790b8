#pragma once
// Which keyring QtKeychain 0.13 keeps an entry in on Linux, chosen by its rules: the desktop from
// the session's variables, then the first backend of that desktop's preference that is there. The
// program asks the keyring about an entry itself (Keyring.cpp), so it must ask the same one.
#include <QByteArray>
#include <QString>

#include <functional>

namespace platform {

// Kde: a KDE session whose version KDE_SESSION_VERSION tells (4, 5, else none of QtKeychain's).
enum class Desktop { Gnome, Unity, Xfce, Kde, Kde4, Plasma5, Other };

// GnomeKeyring: the old libgnome-keyring, which the program cannot ask about an entry.
enum class KeyringKind { SecretService, KWallet4, KWallet5, GnomeKeyring };

struct KeyringBackend {
    KeyringKind kind = KeyringKind::SecretService;
    // The wallet daemon on the session bus, for the two KWallets.
    QString service;
    QString path;
};

// The variables QtKeychain reads, as it reads them.
struct SessionVariables {
    QByteArray xdgCurrentDesktop;
    QByteArray desktopSession;
    QByteArray gnomeDesktopSessionId;
    QByteArray kdeFullSession;
    QByteArray kdeSessionVersion;

    static SessionVariables current();
};

// What a backend of the preference needs before it is taken.
enum class KeyringCheck {
    None,
    Kwallet5Answers,    // the Plasma 5 wallet daemon answers on the session bus
    LibsecretLoads,     // libsecret-1.so.0 loads with the functions QtKeychain uses
    GnomeKeyringAnswers // libgnome-keyring loads and says its daemon is there
};

Desktop detectDesktop(const SessionVariables& session);

// The choice for these variables. available is asked only what QtKeychain asks, in its order (a
// wallet daemon asked is started by the bus).
KeyringBackend chooseKeyringBackend(const SessionVariables& session,
                                    const std::function<bool(KeyringCheck)>& available);

// The choice for this process, made on the first call (from the session bus and the libraries), as
// QtKeychain makes it once a process. Blocks up to half a second on a wallet daemon.
const KeyringBackend& keyringBackend();

// Whether that wallet daemon answers on the session bus, asked as QtKeychain asks it.
bool walletAnswers(const KeyringBackend& wallet);

} // namespace platform
