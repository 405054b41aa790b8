#pragma once
// Fixture of the Kid Mode window tests: a fresh data folder and preference database, the
// built-in messages, Kid Mode state reset, the seams recorded, a clock the test drives, and both
// log switches on so that every log line is written.
#include "support/SeamRecorder.h"
#include "support/TempDataHome.h"

#include "kidmode/ExitPassword.h"
#include "kidmode/frmPass.h"
#include "kidmode/KidSession.h"
#include "kidmode/modKidBrowser.h"
#include "localization/modLanguages.h"
#include "platform/KioskLock.h"
#include "foundation/modGlobals.h"
#include "foundation/modTessaro.h"
#include "foundation/modVaultmere.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <memory>

// The names of the loaded sites, in order (empty slots left out).
inline QStringList loadedSiteNames()
{
    QStringList out;
    for (const auto& s : modKidBrowser::aClsWebsites)
        if (s)
            out << s->Name;
    return out;
}

class KidwinTest : public TempDataHome {
protected:
    void SetUp() override
    {
        TempDataHome::SetUp();
        openFreshStore();
        resetKidState();
        seams = std::make_unique<SeamRecorder>();
        now = QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0));
        modKidBrowser::kidClock = [this] { return now; };
        // No wrong exit-password tries yet.
        ExitPassword::loadTries();
        ExitPassword::verifications = 0;
        setPref(QStringLiteral("chkLogGood"), QStringLiteral("True"));
        setPref(QStringLiteral("chkLogBad"), QStringLiteral("True"));
    }

    void TearDown() override
    {
        platform::KioskLock::release();
        modKidBrowser::kidClock = nullptr;
        seams.reset();
        resetKidState();
        TempDataHome::TearDown();
    }

    static void resetKidState()
    {
        using namespace modKidBrowser;
        aClsWebsites.clear();
        sCancelReason.clear();
        currURL.clear();
        currPage.clear();
        bTimeout = false;
        bKidsMode = false;
        aURLS.clear();
        iCurrentPage = 0;
        bAddPage = true;
        dStartedBrowsing = QDateTime();
        dStoppedBrowsing = QDateTime();
        UIMode = UIOption = 0;
        MacKioskMode::Error.clear();
        MacKioskMode::ActiveMode = MacKioskMode::ActiveOptions = 0;
        modGlobals::bLoadingHomePage = false;
    }

    static void setPref(const QString& key, const QString& value) { modVaultmere::savePrefsData(key, value); }
    static QString pref(const QString& key) { return modVaultmere::getPrefsData(key, QStringLiteral("<none>")); }

    // The browsing log's lines without their date and time.
    QStringList logLines() const
    {
        QFile f(dataFolder() + QStringLiteral("/log.txt"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            out << line.section(QLatin1Char('\t'), 1);
        return out;
    }

    std::unique_ptr<SeamRecorder> seams;
    QDateTime now;
};

// Tests that open the exit-password window close every copy of it when they end.
class KidwinPassTest : public KidwinTest {
protected:
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmPass*>(w))
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KidwinTest::TearDown();
    }
};

// Message boxes that stay open until dismissed, as while the parent reads one: each is a modal
// dialog of the active window, takes the activation from it, and gives it back when dismissed.
class KidwinOpenBoxes {
public:
    explicit KidwinOpenBoxes(SeamRecorder& seams) : m_saved(platform::hooks().messageBox)
    {
        platform::hooks().messageBox = [this, &seams](const QString& text, platform::MsgButtons) {
            seams.messages << text;
            delete m_box.data();
            m_box = new QWidget(QApplication::activeWindow(), Qt::Dialog);
            m_box->setWindowTitle(text);
            m_box->setWindowModality(Qt::ApplicationModal);
            m_box->resize(200, 80);
            m_box->show();
            m_box->activateWindow();
            // A window manager hands the activation over later than the window reports it.
            open = QTest::qWaitFor([this] { return m_box && QApplication::activeWindow() == m_box; });
            return seams.nextAnswer;
        };
    }
    ~KidwinOpenBoxes()
    {
        platform::hooks().messageBox = m_saved;
        delete m_box.data();
    }

    // True once the window under it is active again.
    bool dismiss(QWidget* under)
    {
        delete m_box.data();
        open = false;
        under->activateWindow();
        return QTest::qWaitFor([under] { return QApplication::activeWindow() == under; });
    }

    // The last box shown is open and active.
    bool open = false;

private:
    std::function<platform::MsgResult(const QString&, platform::MsgButtons)> m_saved;
    QPointer<QWidget> m_box;
};
