#pragma once
// A real keyring for a test (gnome-keyring-daemon on the session bus that
// support/run_with_keyring.sh gives each test program): the program's keyring calls go to it, and
// the test sets it up through the daemon's own interfaces, which ask nothing in a window.
// Outside that script every test of the fixture is skipped.
#include <QString>
#include <QStringList>

#include <QTimer>

#include <functional>
#include <memory>
#include <gtest/gtest.h>

#include "platform/Keyring.h"

class RealKeyring {
public:
    // Whether the test runs beside the script's keyring.
    static bool present();

    // Puts the real keyring in place of the test main's "none"; the destructor puts it back.
    RealKeyring();
    ~RealKeyring();

    // A new collection with that password, unlocked; its object path, empty on failure.
    QString createCollection(const QString& label, const QString& password, bool makeDefault);
    bool lock(const QString& collection);
    bool unlock(const QString& collection, const QString& password);
    QStringList collections() const;

    // From now on a prompt of the keyring's shows on the script's display and stays until
    // answered, instead of being refused at once.
    bool letPromptsShow();
    // Whether a prompter window is up (its process owns its name on the bus).
    bool prompterRunning() const;
    // The prompter's process, 0 when none is up.
    qint64 prompterPid() const;
    // Runs act once, as soon as a prompter window is up (looked for from the program's loops, a
    // wait's among them), until the returned timer goes.
    std::unique_ptr<QTimer> whenPromptShows(std::function<void()> act) const;
    // Ends the prompter, as a parent closing its window would: the keyring's call ends refused.
    void endPrompter();
    // Types password and Return into the prompter's window once it shows, as the parent would,
    // without waiting for it: the program's wait goes on meanwhile.
    void answerPrompt(const QString& password);
    // Stops or resumes the keyring daemon (a keyring that hangs).
    bool holdDaemon(bool held);

private:
    std::function<platform::KeyringStatus(platform::KeyringOp, const QString&, QString&)> m_saved;
    QString m_session;
};

// Counts the keyring's prompts and cancels each as soon as it shows, as a parent who does not
// want to unlock the keyring now. Looked for from the program's loops, a wait's among them.
class PromptCanceller {
public:
    explicit PromptCanceller(RealKeyring& keyring);
    int prompts = 0;

private:
    RealKeyring& m_keyring;
    qint64 m_last = 0;
    QTimer m_look;
};
