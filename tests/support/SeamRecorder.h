#pragma once
// Installs recording hooks on the platform seams for the lifetime of the object.
#include "platform/Seams.h"

#include <QList>
#include <QStringList>
#include <QUrl>

struct SeamRecorder {
    QStringList messages;
    int beeps = 0;
    QList<QUrl> opened;
    platform::MsgResult nextAnswer = platform::MsgResult::Ok;

    SeamRecorder()
    {
        auto& h = platform::hooks();
        m_saved = h;
        h.messageBox = [this](const QString& t, platform::MsgButtons) { messages << t; return nextAnswer; };
        h.beep = [this] { ++beeps; };
        h.openExternal = [this](const QUrl& u) { opened << u; return true; };
        h.chooseColor = [](const QColor&, QColor&, const QString&) { return false; };
        h.chooseOpenFile = [](const platform::OpenFileRequest&) { return QString(); };
    }
    // Puts back what was installed before, the test main's keyring among it.
    ~SeamRecorder() { platform::hooks() = m_saved; }

private:
    platform::Hooks m_saved;
};
