#pragma once
// What the benchmarks share: waiting on the event loop, a long site list, and the process tree
// (the program and the engine's processes it started).
#include "foundation/modTessaro.h"
#include "foundation/modVaultmere.h"
#include "localization/modLanguages.h"
#include "kidmode/modDefaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <map>

#include <unistd.h>

namespace bench {

// The engine's switches and shared GL contexts, set before the application object exists.
inline void prepareEngine()
{
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu --disable-background-networking "
                                              "--disable-component-update");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

inline bool waitFor(const std::function<bool()>& pred, int ms = 60000)
{
    QDeadlineTimer deadline(ms);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// A fresh data folder with its preference database, and the identity values and messages.
inline QTemporaryDir* startInFreshDataFolder()
{
    auto* data = new QTemporaryDir;
    qputenv("XDG_DATA_HOME", data->path().toUtf8());
    modDoTessaro::doTessaro();
    modLanguages::initMessages();
    modVaultmere::setPrefsPath();
    modVaultmere::createDatabase();
    return data;
}

// The default user's list: the built-in sites, then saved ones up to sites in all.
inline void storeSiteList(int sites, const std::function<QString(int)>& picturePath)
{
    QString list = modDefaults::defaultWebsites();
    for (int i = 0; i < sites - 13; ++i)
        list += QStringLiteral("Site %1|http://www.site%1.com/|True|True|False|True|False|saved,%2|True*^*")
                    .arg(i)
                    .arg(picturePath(i));
    modVaultmere::savePrefsData(QStringLiteral("DefaultSiteList"), list);
}

// This process and its descendants, each with the fields of /proc/<pid>/stat after its name.
inline std::map<int, QList<QByteArray>> processTree()
{
    std::map<int, QList<QByteArray>> all;
    std::map<int, int> parent;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const int pid = name.toInt(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = stat.readAll();
        const QList<QByteArray> f = s.mid(s.lastIndexOf(')') + 2).split(' ');
        if (f.size() < 13)
            continue;
        parent[pid] = f.at(1).toInt();
        all[pid] = f;
    }
    const int self = int(getpid());
    std::map<int, QList<QByteArray>> tree;
    for (const auto& [pid, fields] : all) {
        for (int p = pid; p > 1; p = parent.count(p) ? parent[p] : 0) {
            if (p == self) {
                tree[pid] = fields;
                break;
            }
        }
    }
    return tree;
}

} // namespace bench
