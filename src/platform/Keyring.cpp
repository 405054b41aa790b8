#include "platform/Keyring.h"

#include "platform/Seams.h"
#include "startup/modTessaro.h"

#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <qt6keychain/keychain.h>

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

// Starts the job and waits for it without handling user input, so that no handler of the
// window runs again while the keyring is asked. A job still running after the time-out deletes
// itself when it ends.
KeyringStatus run(QKeychain::Job* job, const std::function<void()>& whenDone = {})
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(kKeyringTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        QObject::disconnect(job, nullptr, &loop, nullptr);
        job->setAutoDelete(true);
        return KeyringStatus::Unavailable;
    }
    const KeyringStatus status = statusOf(job->error());
    if (status == KeyringStatus::Ok && whenDone)
        whenDone();
    job->deleteLater();
    return status;
}

KeyringStatus realCall(KeyringOp op, const QString& key, QString& value)
{
    const QString service = modTessaro::rbProgName;
    switch (op) {
    case KeyringOp::Read: {
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setKey(key);
        const KeyringStatus status = run(job, [job, &value] { value = job->textData(); });
        if (status != KeyringStatus::Ok)
            value.clear();
        return status;
    }
    case KeyringOp::Write: {
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setKey(key);
        job->setTextData(value);
        return run(job);
    }
    case KeyringOp::Remove: {
        auto* job = new QKeychain::DeletePasswordJob(service);
        job->setKey(key);
        return run(job);
    }
    }
    return KeyringStatus::Unavailable;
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
