#pragma once
// An in-memory keyring installed over the test main's "no keyring" for its lifetime; it counts
// the times it is asked. Silent (answering false), it answers nothing within the wait. Locked,
// it behaves as a locked collection whose prompt is cancelled: a read says so, a write answers OK and
// changes nothing, and a remove changes nothing and says so. With promptOpen, a call of the program's waits for its
// prompt; it gives an entry it holds without a prompt while it answers and is not locked. beforeRead and
// beforeWrite, when set, run before a read or a write answers (a parent slow
// at the prompt, or one who answers the prompt of the write).
#include "foundation/modTessaro.h"
#include "platform/Keyring.h"
#include "platform/Seams.h"

#include <QMap>
#include <QString>

#include <functional>

struct FakeKeyring {
    QMap<QString, QString> entries; // "service/key" -> secret
    bool answering = true;
    bool locked = false;
    bool promptOpen = false;
    std::function<void()> beforeRead;
    std::function<void()> beforeWrite;
    int calls = 0;
    int reads = 0;
    int entryAsks = 0; // whether it gives the entry without a prompt

    FakeKeyring()
    {
        m_saved = platform::hooks().keyring;
        m_savedPrompt = platform::hooks().keyringPromptOpen;
        m_savedOpen = platform::hooks().keyringEntryWithoutPrompt;
        platform::hooks().keyringPromptOpen = [this] { return promptOpen; };
        platform::hooks().keyringEntryWithoutPrompt = [this](const QString& key) {
            ++entryAsks;
            if (!answering)
                return platform::KeyringStatus::Unavailable;
            if (locked)
                return platform::KeyringStatus::Locked;
            return entries.contains(modTessaro::rbProgName + u'/' + key) ? platform::KeyringStatus::Ok
                                                                        : platform::KeyringStatus::NotFound;
        };
        platform::hooks().keyring = [this](platform::KeyringOp op, const QString& key, QString& value) {
            ++calls;
            if (op == platform::KeyringOp::Read) {
                ++reads;
                if (beforeRead)
                    beforeRead();
            }
            if (op == platform::KeyringOp::Write && beforeWrite)
                beforeWrite();
            if (!answering)
                return platform::KeyringStatus::Unavailable;
            if (locked)
                return op == platform::KeyringOp::Write ? platform::KeyringStatus::Ok : platform::KeyringStatus::Locked;
            const QString k = modTessaro::rbProgName + u'/' + key;
            switch (op) {
            case platform::KeyringOp::Read:
                if (!entries.contains(k))
                    return platform::KeyringStatus::NotFound;
                value = entries.value(k);
                return platform::KeyringStatus::Ok;
            case platform::KeyringOp::Write:
                entries.insert(k, value);
                return platform::KeyringStatus::Ok;
            case platform::KeyringOp::Remove:
                return entries.remove(k) ? platform::KeyringStatus::Ok : platform::KeyringStatus::NotFound;
            }
            return platform::KeyringStatus::Unavailable;
        };
    }
    ~FakeKeyring()
    {
        platform::hooks().keyring = m_saved;
        platform::hooks().keyringPromptOpen = m_savedPrompt;
        platform::hooks().keyringEntryWithoutPrompt = m_savedOpen;
    }
    QString held() const { return entries.value(modTessaro::rbProgName + "/sProxyPass", "<none>"); }

private:
    std::function<platform::KeyringStatus(platform::KeyringOp, const QString&, QString&)> m_saved;
    std::function<bool()> m_savedPrompt;
    std::function<platform::KeyringStatus(const QString&)> m_savedOpen;
};
