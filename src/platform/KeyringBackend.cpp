/*
 * Picks the keyring QtKeychain would use on Linux. detectDesktop matches the session's environment
 * variables against the rule table. chooseKeyringBackend then takes that desktop's preference
 * order, or kOtherOrder when it has none, and returns the first choice whose check passes.
 * backendOf adds the wallet daemon's bus name and path for the two KWallet kinds. keyringBackend
 * makes this choice once per process with the real checks, which load libraries and call the
 * session bus.
 */
#include "platform/KeyringBackend.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QLibrary>

#include <initializer_list>
#include <span>
#include <utility>

namespace platform {

namespace {

// How a rule tests its variable: the whole value, a substring of it, or only that it is set.
enum class Match { Equals, Contains, NotEmpty };

struct DesktopRule {
    // Member pointer into SessionVariables, so one table can test any of the variables.
    QByteArray SessionVariables::*variable;
    Match match;
    const char* value;
    Desktop desktop;
};

// QtKeychain's rules, first match wins; none matching is Desktop::Other.
const DesktopRule kDesktopRules[] = {
    {&SessionVariables::xdgCurrentDesktop, Match::Equals, "GNOME", Desktop::Gnome},
    {&SessionVariables::xdgCurrentDesktop, Match::Equals, "Unity", Desktop::Unity},
    {&SessionVariables::xdgCurrentDesktop, Match::Equals, "KDE", Desktop::Kde},
    {&SessionVariables::xdgCurrentDesktop, Match::Equals, "XFCE", Desktop::Xfce},
    {&SessionVariables::desktopSession, Match::Equals, "gnome", Desktop::Gnome},
    {&SessionVariables::desktopSession, Match::Equals, "kde", Desktop::Kde},
    {&SessionVariables::desktopSession, Match::Equals, "kde4", Desktop::Kde4},
    {&SessionVariables::desktopSession, Match::Contains, "xfce", Desktop::Xfce},
    {&SessionVariables::desktopSession, Match::Equals, "xubuntu", Desktop::Xfce},
    {&SessionVariables::gnomeDesktopSessionId, Match::NotEmpty, "", Desktop::Gnome},
    {&SessionVariables::kdeFullSession, Match::NotEmpty, "", Desktop::Kde},
};

// KDE_SESSION_VERSION of a KDE session; any other value (KDE 3, Plasma 6) is Desktop::Other.
const std::pair<const char*, Desktop> kKdeVersions[] = {{"5", Desktop::Plasma5}, {"4", Desktop::Kde4}};

struct Choice {
    KeyringCheck check;
    KeyringKind kind;
};

// The last choice of each is taken unchecked: a wallet that does not answer yet at a session's
// start is still the desktop's own.
const Choice kKde4Order[] = {{KeyringCheck::None, KeyringKind::KWallet4}};
// The Plasma 5 wallet is tried first; when none of the three checks passes, the final None entry
// still yields KWallet5.
const Choice kPlasma5Order[] = {{KeyringCheck::Kwallet5Answers, KeyringKind::KWallet5},
                                {KeyringCheck::LibsecretLoads, KeyringKind::SecretService},
                                {KeyringCheck::GnomeKeyringAnswers, KeyringKind::GnomeKeyring},
                                {KeyringCheck::None, KeyringKind::KWallet5}};
// For every desktop without its own order, GNOME included, the Secret Service is tried first and
// the old GNOME keyring is the unchecked last resort.
const Choice kOtherOrder[] = {{KeyringCheck::LibsecretLoads, KeyringKind::SecretService},
                              {KeyringCheck::GnomeKeyringAnswers, KeyringKind::GnomeKeyring},
                              {KeyringCheck::Kwallet5Answers, KeyringKind::KWallet5},
                              {KeyringCheck::None, KeyringKind::GnomeKeyring}};

// Only these two desktops have an order of their own.
const std::pair<Desktop, std::span<const Choice>> kPreferences[] = {{Desktop::Kde4, kKde4Order},
                                                                    {Desktop::Plasma5, kPlasma5Order}};

struct Wallet {
    KeyringKind kind;
    const char* service;
    const char* path;
};

const Wallet kWallets[] = {{KeyringKind::KWallet4, "org.kde.kwalletd", "/modules/kwalletd"},
                           {KeyringKind::KWallet5, "org.kde.kwalletd5", "/modules/kwalletd5"}};

bool matches(const DesktopRule& rule, const SessionVariables& session)
{
    // Reads the field the rule names through its member pointer.
    const QByteArray& value = session.*rule.variable;
    switch (rule.match) {
    case Match::Equals:
        // Exact and case-sensitive: XDG_CURRENT_DESKTOP "ubuntu:GNOME" matches none of the Equals
        // rules, and the rules after it decide.
        return value == rule.value;
    case Match::Contains:
        return value.contains(rule.value);
    case Match::NotEmpty:
        return !value.isEmpty();
    }
    // Reached only for a value outside the enumerators.
    return false;
}

KeyringBackend backendOf(KeyringKind kind)
{
    // SecretService and GnomeKeyring have no row in kWallets, so their service and path stay
    // empty.
    KeyringBackend backend;
    backend.kind = kind;
    for (const Wallet& wallet : kWallets) {
        if (wallet.kind == kind) {
            backend.service = QString::fromLatin1(wallet.service);
            backend.path = QString::fromLatin1(wallet.path);
        }
    }
    return backend;
}

// A library QtKeychain opens by name and ABI version, with every function it takes from it.
bool resolvesAll(QLibrary& library, std::initializer_list<const char*> functions)
{
    // A library that does not load, or that lacks any one of the functions, is rejected as a
    // whole.
    if (!library.load())
        return false;
    for (const char* function : functions) {
        if (!library.resolve(function))
            return false;
    }
    return true;
}

bool libsecretLoads()
{
    // Major version 0 asks for libsecret-1.so.0 only.
    QLibrary library(QStringLiteral("secret-1"), 0);
    return resolvesAll(library, {"secret_password_lookup", "secret_password_lookup_finish", "secret_password_store",
                                 "secret_password_store_finish", "secret_password_clear",
                                 "secret_password_clear_finish", "secret_password_free", "secret_error_get_quark"});
}

bool gnomeKeyringAnswers()
{
    QLibrary library(QStringLiteral("gnome-keyring"), 0);
    if (!resolvesAll(library, {"gnome_keyring_is_available", "gnome_keyring_find_password",
                               "gnome_keyring_store_password", "gnome_keyring_delete_password"}))
        return false;
    using IsAvailable = int (*)();
    // The symbol was resolved just above; a nonzero answer means the GNOME keyring daemon is
    // there.
    return reinterpret_cast<IsAvailable>(library.resolve("gnome_keyring_is_available"))() != 0;
}

bool availableHere(KeyringCheck check)
{
    switch (check) {
    case KeyringCheck::None:
        return true;
    case KeyringCheck::Kwallet5Answers:
        // The D-Bus call can start the Plasma 5 wallet daemon through bus activation.
        return walletAnswers(backendOf(KeyringKind::KWallet5));
    case KeyringCheck::LibsecretLoads:
        return libsecretLoads();
    case KeyringCheck::GnomeKeyringAnswers:
        return gnomeKeyringAnswers();
    }
    return false;
}

} // namespace

SessionVariables SessionVariables::current()
{
    // An unset variable comes back empty, so no Equals, Contains or NotEmpty rule matches on it.
    return {qgetenv("XDG_CURRENT_DESKTOP"), qgetenv("DESKTOP_SESSION"), qgetenv("GNOME_DESKTOP_SESSION_ID"),
            qgetenv("KDE_FULL_SESSION"), qgetenv("KDE_SESSION_VERSION")};
}

Desktop detectDesktop(const SessionVariables& session)
{
    for (const DesktopRule& rule : kDesktopRules) {
        if (!matches(rule, session))
            continue;
        // Only a Kde rule needs KDE_SESSION_VERSION; for example, DESKTOP_SESSION "kde4" gives
        // Kde4 directly.
        if (rule.desktop != Desktop::Kde)
            return rule.desktop;
        // XDG_CURRENT_DESKTOP "KDE" with version "5" gives Plasma5, and version "6" gives Other.
        // The first matching KDE rule decides, and the rules after it are not tried.
        for (const auto& [version, desktop] : kKdeVersions) {
            if (session.kdeSessionVersion == version)
                return desktop;
        }
        return Desktop::Other;
    }
    return Desktop::Other;
}

KeyringBackend chooseKeyringBackend(const SessionVariables& session, const std::function<bool(KeyringCheck)>& available)
{
    const Desktop desktop = detectDesktop(session);
    std::span<const Choice> order = kOtherOrder;
    for (const auto& [preferring, its] : kPreferences) {
        if (preferring == desktop)
            order = its;
    }
    for (const Choice& choice : order) {
        // A None check is taken without calling available, so the callback is asked only real
        // checks, in order, and only up to the first yes.
        if (choice.check == KeyringCheck::None || available(choice.check))
            return backendOf(choice.kind);
    }
    // Every order shown ends with a None choice, so the loop has already returned before this
    // line.
    return backendOf(order.back().kind);
}

const KeyringBackend& keyringBackend()
{
    // A function-local static is set up once, with thread-safe initialisation; later calls reuse
    // the choice even if the environment changes.
    static const KeyringBackend chosen = chooseKeyringBackend(SessionVariables::current(), availableHere);
    return chosen;
}

bool walletAnswers(const KeyringBackend& wallet)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus no wallet daemon can answer.
    if (!bus.isConnected())
        return false;
    const QDBusMessage call = QDBusMessage::createMethodCall(wallet.service, wallet.path,
                                                             QStringLiteral("org.kde.KWallet"),
                                                             QStringLiteral("networkWallet"));
    // Blocks for up to 500 ms; an error reply and a timeout both count as not answering.
    return bus.call(call, QDBus::Block, 500).type() == QDBusMessage::ReplyMessage;
}

} // namespace platform
