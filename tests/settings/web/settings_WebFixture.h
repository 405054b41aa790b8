#pragma once
// Fixture of the settings tests with the real main window and Kid Mode.
#include "kidmode/kidwin_Fixture.h"
#include "kidmode/web/kidwin_WebFixture.h"

#include "kidmode/frmBrowser.h"
#include "mainwindow/frmMain.h"
#include "settings/frmSettings.h"

#include <QFile>
#include <QPointer>

// The text of the home page file as last written.
inline QString homePageText()
{
    QFile f(modKidBrowser::homePagePath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class SettingsMainWindow : public KidwinTest {
protected:
    void SetUp() override
    {
        kidwinServer();
        KidwinTest::SetUp();
        setPref("DefaultchkKiosk", "False");
    }

    void TearDown() override
    {
        if (frmBrowser::existing())
            modKidBrowser::FullscreenEnd();
        delete settings.data();
        delete main.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KidwinTest::TearDown();
    }

    QPointer<frmMain> main;
    QPointer<frmSettings> settings;
};
