// The browsing log "log.txt": one line per admitted or refused page and per Kid Mode event.
#include "kidmode/modKidBrowser.h"

#include "startup/modUsefulFunctions.h"
#include "startup/modVaultmere.h"

#include <QFile>

namespace modKidBrowser {

namespace {

bool prefIs(const char* key, const char* value)
{
    return modVaultmere::getPrefsData(QLatin1String(key), QStringLiteral("False"))
               .compare(QLatin1String(value), Qt::CaseInsensitive) == 0;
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
    if (status && (prefIs("chkLogGood", "True") || prefIs("chkLogBad", "True")))
        write = true;
    else if (allowed)
        write = !prefIs("chkLogGood", "False");
    else
        write = !prefIs("chkLogBad", "False");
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
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    f.write(line.toUtf8());
}

} // namespace modKidBrowser
