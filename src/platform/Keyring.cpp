#include "platform/Keyring.h"

#include "platform/Seams.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QEventLoop>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <atomic>
#include <map>
#include <memory>

namespace platform {

namespace {

KeyringStatus statusOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return KeyringStatus::Ok;
    case QKeychain::EntryNotFound:
        return KeyringStatus::NotFound;
    default:
        return KeyringStatus::Unavailable;
    }
}

// What a job hands back to the waiting caller; it may arrive after the caller gave up.
struct Outcome {
    QMutex mutex;
    bool done = false;
    KeyringStatus status = KeyringStatus::Unavailable;
    QString value;
    QPointer<QEventLoop> waiter;
};

// A thread that lives as long as the process, with an object to run work on it. A call stuck in
// it (a bus that accepts a connection and never answers) holds up that thread and not the
// windows, and is simply left behind.
QObject* contextOnThread(const char* name)
{
    auto* thread = new QThread;
    thread->setObjectName(QString::fromLatin1(name));
    thread->start();
    auto* ctx = new QObject;
    ctx->moveToThread(thread);
    return ctx;
}

QObject* jobContext()
{
    static QObject* context = contextOnThread("keyring");
    return context;
}

// Whether the keyring is locked is asked on a thread apart from the jobs', so that a job stuck
// in a prompt does not hold up the question.
QObject* lockContext()
{
    static QObject* context = contextOnThread("keyring-lock");
    return context;
}

// Jobs started and not finished: a prompt of the keyring's may be showing for one of them.
std::atomic<int> g_outstanding{0};

// Waits in loop, which takes no user input (no handler of the window runs meanwhile), until
// outcome is done or ms have passed; true when it is done.
bool waitUntilDone(const std::shared_ptr<Outcome>& outcome, QEventLoop& loop, int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    {
        QMutexLocker lock(&outcome->mutex);
        if (outcome->done)
            return true;
        outcome->waiter = &loop;
    }
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    QMutexLocker lock(&outcome->mutex);
    return outcome->done;
}

void finish(const std::shared_ptr<Outcome>& outcome, KeyringStatus status, const QString& value = QString())
{
    QMutexLocker lock(&outcome->mutex);
    outcome->done = true;
    outcome->status = status;
    outcome->value = value;
    if (outcome->waiter)
        QMetaObject::invokeMethod(outcome->waiter.data(), &QEventLoop::quit, Qt::QueuedConnection);
}

enum class LockState { Unlocked, Locked, Unknown };

// On the lock thread: whether a collection of the Secret Service is locked, each question bounded.
LockState askLockState()
{
    const QString service = QStringLiteral("org.freedesktop.secrets");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return LockState::Unknown;
    auto property = [&](const QString& path, const QString& interface, const QString& name, QVariant& out) {
        QDBusMessage get = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << interface << name;
        const QDBusMessage reply = bus.call(get, QDBus::Block, 1000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return false;
        out = reply.arguments().constFirst().value<QDBusVariant>().variant();
        return true;
    };
    QVariant collections;
    if (!property(QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"),
                  QStringLiteral("Collections"), collections))
        return LockState::Unknown;
    for (const QDBusObjectPath& path : qdbus_cast<QList<QDBusObjectPath>>(collections)) {
        QVariant locked;
        if (!property(path.path(), QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Locked"), locked))
            return LockState::Unknown;
        if (locked.toBool())
            return LockState::Locked;
    }
    return LockState::Unlocked;
}

// Whether the keyring is locked, waited for at most a second and a half.
LockState lockState()
{
    auto outcome = std::make_shared<Outcome>();
    QMetaObject::invokeMethod(lockContext(), [outcome] {
        switch (askLockState()) {
        case LockState::Unlocked:
            finish(outcome, KeyringStatus::Ok);
            break;
        case LockState::Locked:
            finish(outcome, KeyringStatus::Locked);
            break;
        case LockState::Unknown:
            finish(outcome, KeyringStatus::Unavailable);
            break;
        }
    }, Qt::QueuedConnection);
    QEventLoop loop;
    if (!waitUntilDone(outcome, loop, 1500))
        return LockState::Unknown;
    QMutexLocker lock(&outcome->mutex);
    outcome->waiter = nullptr;
    return outcome->status == KeyringStatus::Ok       ? LockState::Unlocked
           : outcome->status == KeyringStatus::Locked ? LockState::Locked
                                                      : LockState::Unknown;
}

QKeychain::Job* makeJob(KeyringOp op, const QString& key, const QString& value)
{
    // Start-up names the application after the program before anything reaches the keyring.
    const QString service = QCoreApplication::applicationName();
    QKeychain::Job* job = nullptr;
    switch (op) {
    case KeyringOp::Read:
        job = new QKeychain::ReadPasswordJob(service);
        break;
    case KeyringOp::Write: {
        auto* write = new QKeychain::WritePasswordJob(service);
        write->setTextData(value);
        job = write;
        break;
    }
    case KeyringOp::Remove:
        job = new QKeychain::DeletePasswordJob(service);
        break;
    }
    job->setKey(key);
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    return job;
}

void startJob(KeyringOp op, const QString& key, const QString& input, const std::shared_ptr<Outcome>& outcome);
KeyringStatus waitFor(const std::shared_ptr<Outcome>& outcome, QEventLoop& loop, KeyringOp op, QString& value);

// Reads still waiting for the keyring, by key (on the window's thread). A read the keyring has
// not answered yet (its prompt still open) is waited for again by the next read of that key,
// instead of a second job putting up a second prompt.
std::map<QString, std::shared_ptr<Outcome>>& pendingReads()
{
    static std::map<QString, std::shared_ptr<Outcome>> pending;
    return pending;
}

std::shared_ptr<Outcome> pendingRead(const QString& key)
{
    const auto it = pendingReads().find(key);
    if (it == pendingReads().end())
        return nullptr;
    QMutexLocker lock(&it->second->mutex);
    if (it->second->done) {
        lock.unlock();
        pendingReads().erase(it);
        return nullptr;
    }
    return it->second;
}

KeyringStatus realCall(KeyringOp op, const QString& key, QString& value)
{
    QEventLoop loop;
    std::shared_ptr<Outcome> outcome = op == KeyringOp::Read ? pendingRead(key) : nullptr;
    if (!outcome) {
        outcome = std::make_shared<Outcome>();
        if (op == KeyringOp::Read)
            pendingReads()[key] = outcome;
        startJob(op, key, value, outcome);
    }
    const KeyringStatus status = waitFor(outcome, loop, op, value);
    // QtKeychain answers "not found" also for a locked keyring whose prompt was cancelled: only
    // an open keyring's answer says the entry is not there.
    if (op == KeyringOp::Read && status == KeyringStatus::NotFound && lockState() != LockState::Unlocked)
        return KeyringStatus::Locked;
    return status;
}

void startJob(KeyringOp op, const QString& key, const QString& input, const std::shared_ptr<Outcome>& outcome)
{
    ++g_outstanding;
    QMetaObject::invokeMethod(jobContext(), [op, key, input, outcome] {
        QKeychain::Job* job = makeJob(op, key, input);
        QObject::connect(job, &QKeychain::Job::finished, job, [job, op, outcome] {
            const KeyringStatus status = statusOf(job->error());
            --g_outstanding;
            finish(outcome, status,
                   op == KeyringOp::Read && status == KeyringStatus::Ok
                       ? static_cast<QKeychain::ReadPasswordJob*>(job)->textData()
                       : QString());
        });
        job->start();
    }, Qt::QueuedConnection);
}

KeyringStatus waitFor(const std::shared_ptr<Outcome>& outcome, QEventLoop& loop, KeyringOp op, QString& value)
{
    // A locked keyring shows a prompt for its own password, which the parent answers in time of
    // their own; a keyring that is not locked and still silent keeps the short wait.
    bool locked = false;
    if (!waitUntilDone(outcome, loop, kKeyringTimeoutMs)) {
        locked = lockState() == LockState::Locked;
        if (locked)
            waitUntilDone(outcome, loop, kKeyringPromptTimeoutMs - kKeyringTimeoutMs);
    }
    QMutexLocker lock(&outcome->mutex);
    outcome->waiter = nullptr;
    if (!outcome->done)
        return locked ? KeyringStatus::Locked : KeyringStatus::Unavailable;
    if (op == KeyringOp::Read)
        value = outcome->value;
    return outcome->status;
}

KeyringStatus call(KeyringOp op, const QString& key, QString& value)
{
    if (hooks().keyring)
        return hooks().keyring(op, key, value);
    return realCall(op, key, value);
}

} // namespace

KeyringStatus keyringRead(const QString& key, QString& value)
{
    value.clear();
    return call(KeyringOp::Read, key, value);
}

KeyringStatus keyringWrite(const QString& key, const QString& value)
{
    QString v = value;
    return call(KeyringOp::Write, key, v);
}

KeyringStatus keyringRemove(const QString& key)
{
    QString none;
    return call(KeyringOp::Remove, key, none);
}

bool keyringPromptOpen()
{
    if (hooks().keyringPromptOpen)
        return hooks().keyringPromptOpen();
    if (hooks().keyring)
        return false;
    // A keyring that cannot say whether it is locked shows no prompt of its own to wait for.
    return g_outstanding > 0 && lockState() == LockState::Locked;
}

} // namespace platform
