/*
 * Checks that chooseKeyringBackend picks a backend and makes its checks in the expected order,
 * driven by a table of session variables paired with simulated machines. The test passes a
 * callback that records each check asked and answers it from the row's Machine. Chosen backend and
 * recorded checks are turned into strings by described() before comparing, so a failure prints
 * names rather than numbers. A second test sets the five session variables to their own lowercased
 * names, reads SessionVariables::current(), restores the earlier environment and checks that each
 * field got its own variable.
 */
#include "platform/KeyringBackend.h"
#include "support/QtPrinters.h"

#include <QList>

#include <optional>

#include <gtest/gtest.h>

using platform::KeyringBackend;
using platform::KeyringCheck;
using platform::KeyringKind;
using platform::SessionVariables;

namespace {

// What the machine has, and what the choice asked of it in turn.
struct Machine {
    // Each flag is the answer the callback gives for the matching KeyringCheck, so a row decides
    // which probes succeed.
    bool kwallet5 = false;
    bool libsecret = false;
    bool gnomeKeyring = false;
};

// Braced values follow field order kwallet5, libsecret, gnomeKeyring: kDebian answers only the
// libsecret check, kEverything all three.
const Machine kDebian{false, true, false};
const Machine kEverything{true, true, true};
const Machine kNothing{};
const Machine kWalletOnly{true, false, false};
const Machine kGnomeKeyringOnly{false, false, true};

// Arguments are kind, service and path; the two wallet kinds name their daemon's bus service and
// object path, the others leave both empty.
const KeyringBackend kSecretService{KeyringKind::SecretService, {}, {}};
const KeyringBackend kWallet4{KeyringKind::KWallet4, QStringLiteral("org.kde.kwalletd"),
                              QStringLiteral("/modules/kwalletd")};
const KeyringBackend kWallet5{KeyringKind::KWallet5, QStringLiteral("org.kde.kwalletd5"),
                              QStringLiteral("/modules/kwalletd5")};
const KeyringBackend kGnomeKeyring{KeyringKind::GnomeKeyring, {}, {}};

// Short aliases keep each row's list of expected checks on its line.
constexpr auto K5 = KeyringCheck::Kwallet5Answers;
constexpr auto Lib = KeyringCheck::LibsecretLoads;
constexpr auto Gnome = KeyringCheck::GnomeKeyringAnswers;

struct Row {
    const char* name;
    // XDG_CURRENT_DESKTOP, DESKTOP_SESSION, GNOME_DESKTOP_SESSION_ID, KDE_FULL_SESSION, KDE_SESSION_VERSION
    SessionVariables session;
    // The simulated answers for this row.
    Machine machine;
    KeyringBackend expected;
    // The checks the choice must make, in the order made; an empty list means the session alone
    // settles the backend.
    QList<KeyringCheck> asked;
};

const Row kRows[] = {
    // KDE 4 takes its wallet unasked, however the session names it.
    {"DESKTOP_SESSION kde4", {"", "kde4", "", "", ""}, kDebian, kWallet4, {}},
    {"DESKTOP_SESSION kde4, wallet 5 there", {"", "kde4", "", "", ""}, kEverything, kWallet4, {}},
    {"XDG KDE version 4", {"KDE", "", "", "", "4"}, kDebian, kWallet4, {}},
    {"DESKTOP_SESSION kde version 4", {"", "kde", "", "", "4"}, kDebian, kWallet4, {}},
    {"KDE_FULL_SESSION version 4", {"", "", "", "true", "4"}, kDebian, kWallet4, {}},
    // Plasma 5: its wallet if it answers, else libsecret, else libgnome-keyring, else its wallet.
    {"XDG KDE version 5, wallet answers", {"KDE", "", "", "", "5"}, kEverything, kWallet5, {K5}},
    {"XDG KDE version 5, no wallet", {"KDE", "", "", "", "5"}, kDebian, kSecretService, {K5, Lib}},
    {"XDG KDE version 5, only libgnome-keyring", {"KDE", "", "", "", "5"}, kGnomeKeyringOnly, kGnomeKeyring,
     {K5, Lib, Gnome}},
    {"XDG KDE version 5, nothing answers", {"KDE", "", "", "", "5"}, kNothing, kWallet5, {K5, Lib, Gnome}},
    {"DESKTOP_SESSION kde version 5", {"", "kde", "", "", "5"}, kWalletOnly, kWallet5, {K5}},
    {"KDE_FULL_SESSION version 5", {"", "", "", "true", "5"}, kEverything, kWallet5, {K5}},
    // A KDE session of another version is no desktop of QtKeychain's.
    {"XDG KDE version 6", {"KDE", "", "", "", "6"}, kEverything, kSecretService, {Lib}},
    {"XDG KDE without version", {"KDE", "", "", "", ""}, kWalletOnly, kWallet5, {Lib, Gnome, K5}},
    // XDG_CURRENT_DESKTOP decides before DESKTOP_SESSION, which decides before the last two.
    {"XDG KDE over DESKTOP_SESSION kde4", {"KDE", "kde4", "", "", ""}, kDebian, kSecretService, {Lib}},
    {"XDG GNOME over kde4", {"GNOME", "kde4", "", "true", "4"}, kEverything, kSecretService, {Lib}},
    {"XDG Unity over kde4", {"Unity", "kde4", "", "", "4"}, kEverything, kSecretService, {Lib}},
    {"XDG XFCE over kde4", {"XFCE", "kde4", "", "", "4"}, kEverything, kSecretService, {Lib}},
    {"XDG matched whole", {"KDE:Plasma", "kde4", "", "", "5"}, kDebian, kWallet4, {}},
    {"DESKTOP_SESSION gnome over KDE_FULL_SESSION", {"", "gnome", "", "true", "4"}, kDebian, kSecretService, {Lib}},
    {"DESKTOP_SESSION containing xfce", {"", "myxfce4", "", "true", "4"}, kDebian, kSecretService, {Lib}},
    {"DESKTOP_SESSION xubuntu", {"", "xubuntu", "", "true", "4"}, kDebian, kSecretService, {Lib}},
    {"DESKTOP_SESSION matched with case", {"", "KDE4", "", "", ""}, kDebian, kSecretService, {Lib}},
    {"GNOME_DESKTOP_SESSION_ID over KDE_FULL_SESSION", {"", "", "x", "true", "4"}, kEverything, kSecretService, {Lib}},
    // Elsewhere: libsecret, else libgnome-keyring, else a Plasma 5 wallet that answers, else
    // libgnome-keyring all the same.
    {"no desktop", {"", "", "", "", ""}, kDebian, kSecretService, {Lib}},
    {"no desktop, only a wallet", {"", "", "", "", ""}, kWalletOnly, kWallet5, {Lib, Gnome, K5}},
    {"no desktop, only libgnome-keyring", {"", "", "", "", ""}, kGnomeKeyringOnly, kGnomeKeyring, {Lib, Gnome}},
    {"no desktop, nothing answers", {"", "", "", "", ""}, kNothing, kGnomeKeyring, {Lib, Gnome, K5}},
    {"GNOME, only a wallet", {"GNOME", "", "", "", ""}, kWalletOnly, kWallet5, {Lib, Gnome, K5}},
};

// Readable in a failure: the kind with its wallet daemon.
QString described(const KeyringBackend& backend)
{
    // The kind is cast to an index, so this order relies on KeyringKind's enumerator values
    // running 0 to 3 in this sequence.
    static const char* const kinds[] = {"SecretService", "KWallet4", "KWallet5", "GnomeKeyring"};
    // Joined with spaces, e.g. "KWallet5 org.kde.kwalletd5 /modules/kwalletd5", or "SecretService"
    // followed by two spaces when service and path are empty.
    return QStringList{QString::fromLatin1(kinds[int(backend.kind)]), backend.service, backend.path}.join(u' ');
}

QStringList described(const QList<KeyringCheck>& checks)
{
    // None sits at index 0 so each name lines up with its KeyringCheck value.
    static const char* const names[] = {"None", "Kwallet5Answers", "LibsecretLoads", "GnomeKeyringAnswers"};
    QStringList out;
    for (KeyringCheck check : checks)
        out << QString::fromLatin1(names[int(check)]);
    return out;
}

} // namespace

TEST(KeyringBackend, ChosenAsQtKeychainChooses)
{
    for (const Row& row : kRows) {
        // Tags any failure in this iteration with the row's name, as every row runs in the one
        // test.
        SCOPED_TRACE(row.name);
        QList<KeyringCheck> asked;
        // The callback records the check before answering, so the order of questions is compared
        // as well as the outcome.
        const KeyringBackend chosen = platform::chooseKeyringBackend(row.session, [&](KeyringCheck check) {
            asked << check;
            switch (check) {
            case KeyringCheck::Kwallet5Answers:
                return row.machine.kwallet5;
            case KeyringCheck::LibsecretLoads:
                return row.machine.libsecret;
            case KeyringCheck::GnomeKeyringAnswers:
                return row.machine.gnomeKeyring;
            // None breaks out of the switch to the failure below, since that value should never
            // reach the callback.
            case KeyringCheck::None:
                break;
            }
            ADD_FAILURE() << "asked an unconditional choice";
            // Returning false lets the choice finish and the remaining rows still run.
            return false;
        });
        EXPECT_EQ(described(chosen), described(row.expected));
        // A wallet daemon asked is started by the bus: only QtKeychain's own questions are asked.
        EXPECT_EQ(described(asked), described(row.asked));
    }
}

// The process's variables reach the table under their own names.
TEST(KeyringBackend, ReadsTheSessionVariables)
{
    const char* names[] = {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION",
                           "KDE_SESSION_VERSION"};
    QList<std::optional<QByteArray>> saved;
    for (const char* name : names) {
        // A missing variable is saved as nullopt so it is unset again afterwards rather than left
        // set to an empty value.
        saved << (qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        // Each variable gets its own name in lower case, so a field read from the wrong variable
        // shows up as the wrong string.
        qputenv(name, QByteArray(name).toLower());
    }
    const SessionVariables read = SessionVariables::current();
    // Restored before any expectation is checked, so later tests see the environment as it was.
    for (qsizetype i = 0; i < saved.size(); ++i) {
        if (saved[i])
            qputenv(names[i], *saved[i]);
        else
            qunsetenv(names[i]);
    }
    EXPECT_EQ(read.xdgCurrentDesktop, "xdg_current_desktop");
    EXPECT_EQ(read.desktopSession, "desktop_session");
    EXPECT_EQ(read.gnomeDesktopSessionId, "gnome_desktop_session_id");
    EXPECT_EQ(read.kdeFullSession, "kde_full_session");
    EXPECT_EQ(read.kdeSessionVersion, "kde_session_version");
}
