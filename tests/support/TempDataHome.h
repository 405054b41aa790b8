#pragma once
// Gives each test its own XDG_DATA_HOME, so no test touches the real data folder.
#include "support/QtPrinters.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class TempDataHome : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The XDG_DATA_HOME of this test.
    QString dataHome() const { return m_dir.path(); }
    // <XDG_DATA_HOME>/Wimblo, the program's data folder (not created here).
    QString dataFolder() const;
    // The program's identity, the built-in messages and a new preference store in the data folder.
    static void openFreshStore();
    // Writes a file below the data folder (creating folders) and returns its path.
    QString writeDataFile(const QString& relPath, const QByteArray& bytes) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldXdg;
    bool m_hadXdg = false;
};
