/*
 * Drives a Secret Service daemon over the D-Bus session bus for tests. The constructor empties the
 * program's keyring hook, saving it for the destructor, and opens a plain session whose path every
 * secret structure carries, so createCollection and unlock rely on a constructed object.
 * Collections are made and unlocked through the daemon's internal master-password calls and made
 * default through SetAlias. Prompts are watched by asking the bus whether the prompter's name has
 * an owner and which process holds it; tests then end that process, type into its window, or stop
 * and resume the daemon.
 */
#include "support/RealKeyring.h"

#include "platform/Seams.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QProcess>
#include <QVariantMap>

#include <signal.h>

namespace {

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kPrompter = QStringLiteral("org.gnome.keyring.SystemPrompter");

// Every call blocks for up to 10000 ms; a time-out or bus error comes back as an error reply,
// which callers test with ok() or the reply type.
QDBusMessage call(const QString& service, const QString& path, const QString& interface, const QString& method,
                  const QVariantList& args)
{
    QDBusMessage m = QDBusMessage::createMethodCall(service, path, interface, method);
    m.setArguments(args);
    return QDBusConnection::sessionBus().call(m, QDBus::Block, 10000);
}

// Goes to the daemon's internal interface, whose calls take the master password as a secret
// instead of asking for it.
QDBusMessage gnome(const QString& method, const QVariantList& args)
{
    return call(kSecrets, kServicePath, QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"), method,
                args);
}

// The Secret Service's secret structure (oayays), in the clear over the private bus.
QVariant secret(const QString& session, const QString& text)
{
    // The empty byte array is the parameters field, which a plain session leaves empty; the
    // password travels as UTF-8 bytes.
    QDBusArgument arg;
    arg.beginStructure();
    arg << QDBusObjectPath(session) << QByteArray() << text.toUtf8() << QStringLiteral("text/plain");
    arg.endStructure();
    return QVariant::fromValue(arg);
}

// Records a non-fatal test failure with the error's name and message but lets the test go on, so
// callers still act on the returned result.
bool ok(const QDBusMessage& reply)
{
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    ADD_FAILURE() << reply.errorName().toStdString() << ": " << reply.errorMessage().toStdString();
    return false;
}

} // namespace

// Only the exact value "1" counts; an unset variable or any other value means no keyring.
bool RealKeyring::present()
{
    return qEnvironmentVariable("WIMBLO_TEST_KEYRING") == QLatin1String("1");
}

// The hook is emptied before the session opens and is restored by the destructor even when
// OpenSession fails, which leaves m_session empty. A plain OpenSession returns two arguments, the
// output variant and the session path, hence the size check and index 1.
RealKeyring::RealKeyring()
{
    m_saved = platform::hooks().keyring;
    platform::hooks().keyring = nullptr;
    const QDBusMessage reply = call(kSecrets, kServicePath, QStringLiteral("org.freedesktop.Secret.Service"),
                                    QStringLiteral("OpenSession"),
                                    {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
    if (ok(reply) && reply.arguments().size() == 2)
        m_session = reply.arguments().at(1).value<QDBusObjectPath>().path();
}

RealKeyring::~RealKeyring()
{
    platform::hooks().keyring = m_saved;
}

// Returns empty both when creation fails and when making the collection default fails; in the
// second case the collection has already been made.
QString RealKeyring::createCollection(const QString& label, const QString& password, bool makeDefault)
{
    QVariantMap properties;
    properties.insert(QStringLiteral("org.freedesktop.Secret.Collection.Label"), label);
    const QDBusMessage reply = gnome(QStringLiteral("CreateWithMasterPassword"),
                                     {properties, secret(m_session, password)});
    if (!ok(reply) || reply.arguments().isEmpty())
        return QString();
    const QString path = reply.arguments().at(0).value<QDBusObjectPath>().path();
    if (makeDefault
        && !ok(call(kSecrets, kServicePath, QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SetAlias"),
                    {QStringLiteral("default"), QVariant::fromValue(QDBusObjectPath(path))})))
        return QString();
    return path;
}

// Lock takes a list of objects, and only the call's success is checked, not which objects it
// reports as locked.
bool RealKeyring::lock(const QString& collection)
{
    return ok(call(kSecrets, kServicePath, QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"),
                   {QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(collection)})}));
}

bool RealKeyring::unlock(const QString& collection, const QString& password)
{
    return ok(gnome(QStringLiteral("UnlockWithMasterPassword"),
                    {QVariant::fromValue(QDBusObjectPath(collection)), secret(m_session, password)}));
}

// The Get reply wraps the list in a variant, which is unwrapped twice: first from QDBusVariant,
// then by qdbus_cast from its D-Bus argument form. An error reply gives an empty list and, unlike
// calls checked with ok(), no test failure.
QStringList RealKeyring::collections() const
{
    const QDBusMessage reply = call(kSecrets, kServicePath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"),
                                    {QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Collections")});
    QStringList paths;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        for (const QDBusObjectPath& p :
             qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0).value<QDBusVariant>().variant()))
            paths << p.path();
    return paths;
}

// Registering the string map type lets it be sent as a D-Bus dictionary. The activation
// environment applies to services the bus starts afterwards, so a prompter started later opens on
// the display named by WIMBLO_TEST_PROMPT_DISPLAY.
bool RealKeyring::letPromptsShow()
{
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QMap<QString, QString> environment;
    environment.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("WIMBLO_TEST_PROMPT_DISPLAY"));
    return ok(call(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                   QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"),
                   {QVariant::fromValue(environment)}));
}

bool RealKeyring::prompterRunning() const
{
    const QDBusMessage reply = call(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"), {kPrompter});
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() && reply.arguments().at(0).toBool();
}

// The timer has no parent and belongs to the caller, so destroying it ends the watch. It polls the
// bus every 20 ms and stops itself before act runs, so act runs at most once, from whatever loop
// is running the timer.
std::unique_ptr<QTimer> RealKeyring::whenPromptShows(std::function<void()> act) const
{
    auto poll = std::make_unique<QTimer>();
    QTimer* timer = poll.get();
    QObject::connect(timer, &QTimer::timeout, timer, [this, timer, act = std::move(act)] {
        if (!prompterRunning())
            return;
        timer->stop();
        act();
    });
    timer->start(20);
    return poll;
}

namespace {

// Returns 0 for a name with no owner or for any bus error, so callers can test the result as a
// truth value.
pid_t ownerPid(const QString& name)
{
    const QDBusMessage reply = call(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"),
                                    {name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return 0;
    return static_cast<pid_t>(reply.arguments().at(0).toUInt());
}

} // namespace

qint64 RealKeyring::prompterPid() const
{
    return ownerPid(kPrompter);
}

// SIGTERM goes to whichever process owns the prompter's name at that moment; with no owner nothing
// is sent.
void RealKeyring::endPrompter()
{
    if (const pid_t pid = ownerPid(kPrompter))
        ::kill(pid, SIGTERM);
}

// The QProcess deletes itself when the script finishes, and this call returns at once. The
// password reaches the script through its environment rather than its command line. The script
// looks for a visible prompter window up to 600 times at 50 ms, about 30 seconds, and exits with 1
// if none shows.
void RealKeyring::answerPrompt(const QString& password)
{
    auto* typist = new QProcess;
    QObject::connect(typist, &QProcess::finished, typist, &QObject::deleteLater);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("WIMBLO_TEST_PROMPT_DISPLAY"));
    env.insert(QStringLiteral("PROMPT_PASSWORD"), password);
    typist->setProcessEnvironment(env);
    // The prompter takes the keyboard once its window shows; the window is looked for until then.
    typist->start(QStringLiteral("bash"),
                  {QStringLiteral("-c"), QStringLiteral(R"(
for _ in $(seq 600); do
  w=$(xdotool search --onlyvisible --classname gcr-prompter 2>/dev/null | head -n1)
  [ -n "$w" ] && break
  sleep 0.05
done
[ -n "$w" ] || exit 1
xdotool windowfocus --sync "$w" 2>/dev/null
xdotool type --delay 10 "$PROMPT_PASSWORD"
xdotool key Return
)")});
}

// The daemon's process is looked up on the first call and kept in a static for the rest of the
// program, so a later resume signals the same process the stop did. Returns false when no owner
// was found or the signal fails.
bool RealKeyring::holdDaemon(bool held)
{
    static pid_t daemon = 0;
    if (!daemon)
        daemon = ownerPid(kSecrets);
    return daemon && ::kill(daemon, held ? SIGSTOP : SIGCONT) == 0;
}

// Compares each poll's prompter pid with the last one seen, so a prompter process is counted once
// even when ending it takes more than one poll. A pid of 0 resets m_last, so the same pid counts
// again if it shows up later.
PromptCanceller::PromptCanceller(RealKeyring& keyring) : m_keyring(keyring)
{
    QObject::connect(&m_look, &QTimer::timeout, [this] {
        const qint64 pid = m_keyring.prompterPid();
        if (pid && pid != m_last) {
            ++prompts;
            m_keyring.endPrompter();
        }
        m_last = pid;
    });
    m_look.start(20);
}
