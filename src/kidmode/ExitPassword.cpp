#include "kidmode/ExitPassword.h"
#include "foundation/PrefKeys.h"

#include "foundation/modVaultmere.h"
#include "kidmode/KidSession.h"
#include "localization/modLanguages.h"
#include "platform/LabelFit.h"

#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <sodium.h>

#include <algorithm>

namespace ExitPassword {

namespace {

const QString kKey = prefKeys::txtPassword;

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
    ++verifications;
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), static_cast<unsigned long long>(pw.size())) == 0;
}

bool check(const QString& typed)
{
    const std::optional<QString> stored = modVaultmere::readPrefsData(kKey, QString());
    return stored && check(typed, *stored);
}

bool check(const QString& typed, const QString& stored)
{
    if (!matches(typed, stored))
        return false;
    if (!stored.isEmpty() && !isHash(stored) && modVaultmere::readPrefsData(kKey, QString()) == stored)
        store(stored);
    return true;
}

bool store(const QString& clear)
{
    if (clear.isEmpty())
        return modVaultmere::savePrefsData(kKey, QString());
    const QString h = hash(clear);
    // Never fall back to the clear text.
    return !h.isEmpty() && modVaultmere::savePrefsData(kKey, h);
}

bool storeHash(const QString& hashed)
{
    return isHash(hashed) && modVaultmere::savePrefsData(kKey, hashed);
}

std::optional<bool> isSet()
{
    const std::optional<QString> stored = modVaultmere::readPrefsData(kKey, QString());
    return stored ? std::optional<bool>(!stored->isEmpty()) : std::nullopt;
}

namespace {

const QString kTriesKey = prefKeys::exitPasswordWrongTries;
constexpr int kFreeTries = 3;
constexpr qint64 kLongestWaitMs = 5 * 60 * 1000;
// Far past the longest wait, and small enough never to overflow.
constexpr int kMostTries = 1000;

struct Tries {
    bool loaded = false;
    int wrong = 0;          // in a row
    qint64 lastWrongMs = 0; // kidNow() of the last wrong try, ms since the epoch
};
Tries tries;

qint64 nowMs()
{
    return modKidBrowser::kidNow().toMSecsSinceEpoch();
}

qint64 waitAfter(int wrong)
{
    if (wrong < kFreeTries)
        return 0;
    const int doublings = wrong - kFreeTries;
    if (doublings >= 20)
        return kLongestWaitMs;
    return std::min(kLongestWaitMs, (qint64(1) << doublings) * 1000);
}

void saveTries()
{
    modVaultmere::savePrefsData(kTriesKey, tries.wrong == 0 ? QString()
                                : QString::number(tries.wrong) + QLatin1Char(',') + QString::number(tries.lastWrongMs));
}

void ensureLoaded()
{
    if (!tries.loaded)
        loadTries();
}

// Holds a field and its button disabled while a wait runs, and counts the wait down in a note.
class Guard : public QObject {
public:
    Guard(QLineEdit* field, QPushButton* button, QLabel* note)
        : QObject(field), m_field(field), m_button(button), m_note(note)
    {
        setObjectName(QStringLiteral("exitPasswordGuard"));
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &Guard::refresh);
    }

    void refresh()
    {
        const qint64 left = waitLeftMs();
        const bool open = left == 0;
        if (m_field) {
            const bool reopened = open && !m_field->isEnabled();
            m_field->setEnabled(open);
            // Disabling it moved the focus away. An inactive window (a message box over it, or
            // no window manager to activate it) still gets the field as its focus widget, which
            // its keys reach and which takes the focus when the window is activated.
            if (reopened && m_field->isVisible())
                m_field->setFocus(Qt::OtherFocusReason);
        }
        if (m_button)
            m_button->setEnabled(open);
        const qint64 seconds = (left + 999) / 1000;
        if (m_note) {
            if (open) {
                m_note->clear();
                m_note->setVisible(false);
            } else {
                m_note->setText(modLanguages::getCaption(QStringLiteral("MSG_PASSWAIT")) + QLatin1Char(' ')
                                + QString::number(seconds));
                platform::fitTextToWidth(m_note);
                m_note->setVisible(true);
            }
        }
        // Next when the seconds shown change; the clock may also move by other means than the
        // timer, so never later than that.
        if (open)
            m_timer.stop();
        else
            m_timer.start(int(left - (seconds - 1) * 1000));
    }

private:
    QPointer<QLineEdit> m_field;
    QPointer<QPushButton> m_button;
    QPointer<QLabel> m_note;
    QTimer m_timer;
};

QList<QPointer<Guard>>& guards()
{
    static QList<QPointer<Guard>> list;
    return list;
}

} // namespace

Try attempt(const QString& typed, const QString& stored)
{
    ensureLoaded();
    if (waitLeftMs() > 0)
        return Try::Waiting;
    if (check(typed, stored)) {
        if (tries.wrong != 0) {
            tries.wrong = 0;
            tries.lastWrongMs = 0;
            saveTries();
        }
        refreshGuards();
        return Try::Right;
    }
    tries.wrong = std::min(tries.wrong + 1, kMostTries);
    tries.lastWrongMs = nowMs();
    saveTries();
    refreshGuards();
    return Try::Wrong;
}

int wrongTries()
{
    ensureLoaded();
    return tries.wrong;
}

qint64 waitLeftMs()
{
    ensureLoaded();
    const qint64 wait = waitAfter(tries.wrong);
    if (wait == 0)
        return 0;
    const qint64 now = nowMs();
    // A clock set back must not stretch the wait: count it from now.
    if (tries.lastWrongMs > now)
        tries.lastWrongMs = now;
    return std::max<qint64>(0, tries.lastWrongMs + wait - now);
}

void loadTries()
{
    // A store that cannot be read gives no fresh tries: as for a damaged value.
    loadTries(modVaultmere::readPrefsData(kTriesKey, QString()).value_or(QStringLiteral("?")));
}

void loadTries(const QString& value)
{
    tries = Tries{};
    tries.loaded = true;
    if (value.isEmpty())
        return;
    const QStringList parts = value.split(QLatin1Char(','));
    bool countOk = false;
    bool timeOk = false;
    const qlonglong count = parts.size() == 2 ? parts[0].toLongLong(&countOk) : 0;
    const qint64 last = parts.size() == 2 ? parts[1].toLongLong(&timeOk) : 0;
    if (!countOk || !timeOk || count < 0 || last < 0) {
        // Damaged: no free tries, and a short wait from now.
        tries.wrong = kFreeTries;
        tries.lastWrongMs = nowMs();
        return;
    }
    tries.wrong = int(std::min<qlonglong>(count, kMostTries));
    tries.lastWrongMs = std::min(last, nowMs());
}

void guard(QLineEdit* field, QPushButton* button, QLabel* note)
{
    if (!field)
        return;
    auto* g = field->findChild<Guard*>(QStringLiteral("exitPasswordGuard"), Qt::FindDirectChildrenOnly);
    if (!g) {
        g = new Guard(field, button, note);
        guards().append(g);
    }
    g->refresh();
}

void refreshGuards()
{
    QList<QPointer<Guard>>& list = guards();
    list.removeAll(nullptr);
    for (const QPointer<Guard>& g : std::as_const(list))
        g->refresh();
}

} // namespace ExitPassword