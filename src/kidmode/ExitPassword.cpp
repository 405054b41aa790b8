#include "kidmode/ExitPassword.h"

#include "foundation/modVaultmere.h"

#include <sodium.h>

namespace ExitPassword {

namespace {

const QString kKey = QStringLiteral("txtPassword");

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QByteArray folded(const QString& text)
{
    return text.toCaseFolded().toUtf8();
}

} // namespace

QString hash(const QString& clear)
{
    if (!sodiumReady())
        return {};
    const QByteArray pw = folded(clear);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool isHash(const QString& stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX));
}

bool matches(const QString& typed, const QString& stored)
{
    if (!isHash(stored))
        return typed.compare(stored, Qt::CaseInsensitive) == 0
            || typed.toCaseFolded() == stored.toCaseFolded();
    if (!sodiumReady())
        return false;
    const QByteArray pw = folded(typed);
    const QByteArray h = stored.toLatin1();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), static_cast<unsigned long long>(pw.size())) == 0;
}

bool check(const QString& typed)
{
    return check(typed, modVaultmere::getPrefsData(kKey, QString()));
}

bool check(const QString& typed, const QString& stored)
{
    if (!matches(typed, stored))
        return false;
    if (!stored.isEmpty() && !isHash(stored) && modVaultmere::getPrefsData(kKey, QString()) == stored)
        store(stored);
    return true;
}

void store(const QString& clear)
{
    if (clear.isEmpty()) {
        modVaultmere::savePrefsData(kKey, QString());
        return;
    }
    const QString h = hash(clear);
    // Never fall back to the clear text.
    if (!h.isEmpty())
        modVaultmere::savePrefsData(kKey, h);
}

bool isSet()
{
    return !modVaultmere::getPrefsData(kKey, QString()).isEmpty();
}

} // namespace ExitPassword
