/*
 * Each test gets XDG_DATA_HOME pointed at its own temporary folder, and the old value comes back
 * afterwards. writeDataFile writes below that folder, so call it only between SetUp and TearDown.
 */
#include "TempDataHome.h"

#include "localization/modLanguages.h"
#include "foundation/modTessaro.h"
#include "foundation/modVaultmere.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void TempDataHome::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    // Whether the variable was set is kept apart from its value, so TearDown can unset one that
    // was absent instead of leaving it set and empty.
    m_hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    m_oldXdg = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
}

void TempDataHome::TearDown()
{
    if (m_hadXdg)
        qputenv("XDG_DATA_HOME", m_oldXdg);
    else
        qunsetenv("XDG_DATA_HOME");
}

QString TempDataHome::dataFolder() const
{
    return m_dir.path() + QStringLiteral("/Wimblo");
}

QString TempDataHome::writeDataFile(const QString& relPath, const QByteArray& bytes) const
{
    const QString path = dataFolder() + QLatin1Char('/') + relPath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // An empty path tells the caller that the file could not be created.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    f.write(bytes);
    return path;
}

void TempDataHome::openFreshStore()
{
    modDoTessaro::doTessaro();
    modLanguages::aLangData.clear();
    modLanguages::initMessages();
    modVaultmere::setPrefsPath();
    modVaultmere::createDatabase();
}
