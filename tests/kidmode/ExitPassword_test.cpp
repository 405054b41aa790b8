// The exit password: hashed, case-insensitive, old clear values replaced once accepted.
#include "kidwin_Fixture.h"

#include "kidmode/ExitPassword.h"

#include <gtest/gtest.h>

using KidwinExitPassword = KidwinTest;

TEST_F(KidwinExitPassword, StoredOnlyAsHashAndComparedWithoutCase)
{
    ExitPassword::store(QStringLiteral("Ärger7"));
    const QString stored = pref(QStringLiteral("txtPassword"));
    EXPECT_TRUE(ExitPassword::isHash(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("rger"), Qt::CaseInsensitive));
    struct Case { const char* typed; bool ok; };
    const Case cases[] = {
        {"Ärger7", true}, {"ärger7", true}, {"ÄRGER7", true}, {"Ärger", false}, {"", false}, {"Ärger7 ", false}, {"Arger7", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExitPassword::check(QString::fromUtf8(c.typed)), c.ok) << c.typed;
    // A check never rewrites a stored hash.
    EXPECT_EQ(pref(QStringLiteral("txtPassword")), stored);
}

TEST_F(KidwinExitPassword, OldClearValueIsAcceptedOnceThenHashed)
{
    setPref(QStringLiteral("txtPassword"), QStringLiteral("Secret"));
    EXPECT_FALSE(ExitPassword::check(QStringLiteral("wrong")));
    EXPECT_EQ(pref(QStringLiteral("txtPassword")), QStringLiteral("Secret"));
    EXPECT_TRUE(ExitPassword::check(QStringLiteral("sECRET")));
    const QString stored = pref(QStringLiteral("txtPassword"));
    EXPECT_TRUE(ExitPassword::isHash(stored));
    EXPECT_TRUE(ExitPassword::check(QStringLiteral("secret")));
    EXPECT_FALSE(ExitPassword::check(QStringLiteral("Secret1")));
}

TEST_F(KidwinExitPassword, NothingStoredAcceptsOnlyTheEmptyText)
{
    EXPECT_TRUE(ExitPassword::check(QString()));
    EXPECT_FALSE(ExitPassword::check(QStringLiteral("x")));
    ExitPassword::store(QStringLiteral("abc"));
    ExitPassword::store(QString());
    EXPECT_EQ(pref(QStringLiteral("txtPassword")), QString());
    EXPECT_TRUE(ExitPassword::check(QString()));
}
