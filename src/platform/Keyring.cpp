#include "platform/Keyring.h"

#include "platform/Seams.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <qt6keychain/keychain.h>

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

// The jobs run on a thread of their own, so that a keyring that blocks (a bus that accepts a
// connection and never answers) holds up that thread and not the windows. It lives as long as
// the process: a job stuck in it is simply left behind.
QObject* jobContext()
{
    static QObject* context = [] {
        auto* thread = new QThread;
        thread->setObjectName(QStringLiteral("keyring"));
        thread->start();
        auto* ctx = new QObject;
        ctx->moveToThread(thread);
        return ctx;
    }();
    return context;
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
    if (outcome) {
        QMutexLocker lock(&outcome->mutex);
        outcome->waiter = &loop;
    } else {
        outcome = std::make_shared<Outcome>();
        outcome->waiter = &loop;
        if (op == KeyringOp::Read)
            pendingReads()[key] = outcome;
        startJob(op, key, value, outcome);
    }
    return waitFor(outcome, loop, op, value);
}

void startJob(KeyringOp op, const QString& key, const QString& input, const std::shared_ptr<Outcome>& outcome)
{
    QMetaObject::invokeMethod(jobContext(), [op, key, input, outcome] {
        QKeychain::Job* job = makeJob(op, key, input);
        QObject::connect(job, &QKeychain::Job::finished, job, [job, op, outcome] {
            QMutexLocker lock(&outcome->mutex);
            outcome->done = true;
            outcome->status = statusOf(job->error());
            if (op == KeyringOp::Read && outcome->status == KeyringStatus::Ok)
                outcome->value = static_cast<QKeychain::ReadPasswordJob*>(job)->textData();
            if (outcome->waiter)
                QMetaObject::invokeMethod(outcome->waiter.data(), &QEventLoop::quit, Qt::QueuedConnection);
        });
        job->start();
    }, Qt::QueuedConnection);
}

KeyringStatus waitFor(const std::shared_ptr<Outcome>& outcome, QEventLoop& loop, KeyringOp op, QString& value)
{
    QTimer::singleShot(kKeyringTimeoutMs, &loop, &QEventLoop::quit);
    {
        QMutexLocker lock(&outcome->mutex);
        if (outcome->done)
            outcome->waiter = nullptr;
    }
    if (outcome->waiter)
        loop.exec(QEventLoop::ExcludeUserInputEvents); // no handler of the window runs meanwhile
    QMutexLocker lock(&outcome->mutex);
    outcome->waiter = nullptr;
    if (!outcome->done)
        return KeyringStatus::Unavailable;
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

} // namespace platform
