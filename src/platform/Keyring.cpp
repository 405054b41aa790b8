#include "platform/Keyring.h"

#include "platform/InputDuringWait.h"
#include "platform/KeyringBackend.h"
#include "platform/Seams.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusMessage>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QEventLoop>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <atomic>
#include <functional>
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

// Jobs started and not finished: a window of the keyring's may be showing for one of them. The
// key of the last one started is what the keyring is asked about.
std::atomic<int> g_outstanding{0};
QMutex g_outstandingMutex;
QString g_outstandingKey;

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
    {
        const InputHeld held;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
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

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");

// What the keyring holds of our entry, asked without a prompt. Unknown: it did not answer.
enum class EntryState { Open, Locked, None, Unknown };

// On the lock thread: the Secret Service's items with the entry's attributes (those QtKeychain
// stores it under), the open and the locked apart. A KWallet answers whether it is there at all;
// the old libgnome-keyring cannot be asked.
EntryState askEntryState(const QString& key)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return EntryState::Unknown;
    const KeyringBackend& chosen = keyringBackend();
    switch (chosen.kind) {
    case KeyringKind::SecretService:
        break;
    case KeyringKind::KWallet4:
    case KeyringKind::KWallet5:
        return walletAnswers(chosen) ? EntryState::Open : EntryState::Unknown;
    case KeyringKind::GnomeKeyring:
        return EntryState::Unknown;
    }
    QDBusMessage search = QDBusMessage::createMethodCall(kSecrets, QStringLiteral("/org/freedesktop/secrets"),
                                                         QStringLiteral("org.freedesktop.Secret.Service"),
                                                         QStringLiteral("SearchItems"));
    static const QMetaType registered = qDBusRegisterMetaType<QMap<QString, QString>>();
    Q_UNUSED(registered);
    QMap<QString, QString> attributes;
    attributes.insert(QStringLiteral("user"), key);
    attributes.insert(QStringLiteral("server"), QCoreApplication::applicationName());
    search << QVariant::fromValue(attributes);
    const QDBusMessage reply = bus.call(search, QDBus::Block, 1000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return EntryState::Unknown;
    const auto paths = [&reply](int i) { return qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(i)); };
    if (!paths(1).isEmpty())
        return EntryState::Locked;
    if (!paths(0).isEmpty())
        return EntryState::Open;
    return EntryState::None;
}

KeyringStatus statusOf(EntryState state)
{
    switch (state) {
    case EntryState::Open:
        return KeyringStatus::Ok;
    case EntryState::Locked:
        return KeyringStatus::Locked;
    case EntryState::None:
        return KeyringStatus::NotFound;
    case EntryState::Unknown:
        break;
    }
    return KeyringStatus::Unavailable;
}

// On the lock thread: whether the entry is given without a window. A wallet opens without one
// only when it is open already; the old libgnome-keyring cannot be asked.
KeyringStatus askEntryWithoutPrompt(const QString& key)
{
    const KeyringBackend& chosen = keyringBackend();
    switch (chosen.kind) {
    case KeyringKind::SecretService:
        return statusOf(askEntryState(key));
    case KeyringKind::KWallet4:
    case KeyringKind::KWallet5:
        break;
    case KeyringKind::GnomeKeyring:
        return KeyringStatus::Unavailable;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return KeyringStatus::Unavailable;
    const auto ask = [&](const QString& method, const QVariantList& args) {
        QDBusMessage m = QDBusMessage::createMethodCall(chosen.service, chosen.path, QStringLiteral("org.kde.KWallet"), method);
        m.setArguments(args);
        return bus.call(m, QDBus::Block, 500);
    };
    const QDBusMessage wallet = ask(QStringLiteral("networkWallet"), {});
    if (wallet.type() != QDBusMessage::ReplyMessage || wallet.arguments().isEmpty())
        return KeyringStatus::Unavailable;
    const QDBusMessage open = ask(QStringLiteral("isOpen"), {wallet.arguments().at(0).toString()});
    if (open.type() != QDBusMessage::ReplyMessage || open.arguments().isEmpty())
        return KeyringStatus::Unavailable;
    return open.arguments().at(0).toBool() ? KeyringStatus::Ok : KeyringStatus::Locked;
}

// What ask answers on the lock thread, waited for at most a second and a half; Unavailable when it
// did not answer in that time.
KeyringStatus onLockThread(std::function<KeyringStatus()> ask)
{
    auto outcome = std::make_shared<Outcome>();
    QMetaObject::invokeMethod(lockContext(), [outcome, ask = std::move(ask)] { finish(outcome, ask()); },
                              Qt::QueuedConnection);
    QEventLoop loop;
    if (!waitUntilDone(outcome, loop, 1500))
        return KeyringStatus::Unavailable;
    QMutexLocker lock(&outcome->mutex);
    outcome->waiter = nullptr;
    return outcome->status;
}

// What the keyring holds of the entry (Ok: where it is unlocked), waited for at most a second and
// a half; Unavailable when it did not answer.
KeyringStatus entryState(const QString& key)
{
    return onLockThread([key] { return statusOf(askEntryState(key)); });
}

// The keyring answers at all: a job it has not finished then waits on a window it shows for us
// (its password, a new keyring, a wallet's own dialog). A hung or missing keyring does not.
bool keyringAnswers(const QString& key)
{
    return entryState(key) != KeyringStatus::Unavailable;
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
KeyringStatus waitFor(const std::shared_ptr<Outcome>& outcome, QEventLoop& loop, KeyringOp op, const QString& key,
                      QString& value);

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
    const KeyringStatus status = waitFor(outcome, loop, op, key, value);
    // Through the Secret Service, QtKeychain answers "not found" also for an entry in a locked
    // collection whose prompt was cancelled: the entry's own items say which it was.
    if (op == KeyringOp::Read && status == KeyringStatus::NotFound && entryState(key) == KeyringStatus::Locked)
        return KeyringStatus::Locked;
    // It answers a remove done also where the Secret Service left an item of a locked collection
    // alone: the remove counts once the entry's items are gone.
    if (op == KeyringOp::Remove && (status == KeyringStatus::Ok || status == KeyringStatus::NotFound)
        && keyringBackend().kind == KeyringKind::SecretService && entryState(key) != KeyringStatus::NotFound)
        return KeyringStatus::Locked;
    return status;
}

void startJob(KeyringOp op, const QString& key, const QString& input, const std::shared_ptr<Outcome>& outcome)
{
    {
        QMutexLocker lock(&g_outstandingMutex);
        g_outstandingKey = key;
    }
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

KeyringStatus waitFor(const std::shared_ptr<Outcome>& outcome, QEventLoop& loop, KeyringOp op, const QString& key,
                      QString& value)
{
    // A keyring that answers and has not finished shows a window for us (its password, a new
    // keyring), which the parent answers in time of their own; a silent one keeps the short wait.
    bool prompting = false;
    if (!waitUntilDone(outcome, loop, kKeyringTimeoutMs)) {
        prompting = keyringAnswers(key);
        if (prompting)
            waitUntilDone(outcome, loop, kKeyringPromptTimeoutMs - kKeyringTimeoutMs);
    }
    QMutexLocker lock(&outcome->mutex);
    outcome->waiter = nullptr;
    if (!outcome->done)
        return prompting ? KeyringStatus::Locked : KeyringStatus::Unavailable;
    if (op == KeyringOp::Read)
        value = outcome->value;
    return outcome->status;
}

KeyringStatus call(KeyringOp op, const QString& key, QString& value)
{
    if (hooks().keyring)
        return hooks().keyring(op, key, value);
    const KeyringStatus status = realCall(op, key, value);
    inputWaitEnded();
    return status;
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
    // A keyring that does not answer shows no window of its own to wait for.
    if (g_outstanding <= 0)
        return false;
    QString key;
    {
        QMutexLocker lock(&g_outstandingMutex);
        key = g_outstandingKey;
    }
    const bool answers = keyringAnswers(key);
    inputWaitEnded();
    return answers;
}

KeyringStatus keyringEntryWithoutPrompt(const QString& key)
{
    if (hooks().keyringEntryWithoutPrompt)
        return hooks().keyringEntryWithoutPrompt(key);
    if (hooks().keyring)
        return KeyringStatus::Unavailable;
    const KeyringStatus status = onLockThread([key] { return askEntryWithoutPrompt(key); });
    inputWaitEnded();
    return status;
}

} // namespace platform
