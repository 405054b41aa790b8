// The browsing log "log.txt": one line per admitted or refused page and per Kid Mode event.
#include "kidmode/modKidBrowser.h"

#include "kidmode/KidSession.h"

#include "foundation/PrefKeys.h"
#include "foundation/modUsefulFunctions.h"
#include "foundation/modVaultmere.h"

#include <QFile>

namespace modKidBrowser {

namespace {

// A log switch: the stay's copy during Kid Mode, else the store as it is now.
bool prefIs(QLatin1StringView name, const char* value)
{
    QString current;
    if (bKidsMode)
        current = name == prefKeys::chkLogGood ? stay.logGood : stay.logBad;
    else
        current = modVaultmere::getPrefsData(name, QStringLiteral("False"));
    return current.compare(QLatin1String(value), Qt::CaseInsensitive) == 0;
}

// A field can never start a new line or a new field of its own.
QString oneField(QString s)
{
    for (QChar& c : s) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return s;
}

} // namespace

QString logFilePath()
{
    const QString folder = modUsefulFunctions::getProgramFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/log.txt");
}

void writeLog(const QString& text, bool allowed, const QString& reason, bool /*adult*/, bool status)
{
    bool write;
    if (status && (prefIs(prefKeys::chkLogGood, "True") || prefIs(prefKeys::chkLogBad, "True")))
        write = true;
    else if (allowed)
        write = !prefIs(prefKeys::chkLogGood, "False");
    else
        write = !prefIs(prefKeys::chkLogBad, "False");
    if (!write)
        return;

    QString kind;
    if (status)
        kind = QStringLiteral("Status");
    else if (allowed)
        kind = QStringLiteral("Allowed");
    else
        kind = QStringLiteral("Blocked - ") + oneField(reason);

    const QString path = logFilePath();
    if (path.isEmpty())
        return;
    const QString line = modUsefulFunctions::sqlDateTime(modUsefulFunctions::Now()) + QLatin1Char('\t')
        + kind + QLatin1Char('\t') + oneField(text) + QLatin1Char('\n');
    // The child's browsing is the family's business alone, like the preference store.
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, ownerOnly))
        return;
    constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // A file made before, or by another program, is closed to others at its next line.
    if (f.permissions() & others)
        f.setPermissions(ownerOnly);
    f.write(line.toUtf8());
}

} // namespace modKidBrowser
