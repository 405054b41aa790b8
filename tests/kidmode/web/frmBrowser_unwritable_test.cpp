// Kid Mode on a data folder where the generated pages cannot be written (a folder stands where
// each page file and a site's thumbnail go, which no writer replaces, root or not): the home page
// and the time-out page are shown all the same, and the parent hears of it once the stay is over.
#include "kidwin_StayFixture.h"

#include "foundation/MainWindowHooks.h"
#include "kidmode/frmBrowser.h"
#include "platform/HTMLViewer.h"
#include "support/FileLockHolder.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <optional>

using platform::HTMLViewer;

namespace {

const QString kKids = QStringLiteral("http://unwritable.test/index.html");

void saveShot(QWidget* w, const char* name)
{
    const QString folder = qEnvironmentVariable("WIMBLO_SHOTS");
    if (!folder.isEmpty())
        w->grab().save(folder + QLatin1Char('/') + QLatin1String(name));
}

} // namespace

class KidwinUnwritable : public KidwinStayTest {
protected:
    void SetUp() override
    {
        KidwinStayTest::SetUp();
        if (HasFatalFailure())
            return;
        // A site with its own picture, and a built-in one whose thumbnail cannot be made.
        setPref(QStringLiteral("DefaultSiteList"),
                QStringLiteral("Kids|%1|True|True|True|True|True|saved,%2|False*^*"
                               "Crayons|http://crayons.test/|True|True|True|True|True|Local,crayola|False*^*")
                    .arg(kKids, picPath));
        setPref(QStringLiteral("DefaultchkKiosk"), QStringLiteral("False"));
        srv.route("/index.html", kidwinPage("<p id='p'>kids page</p>", "Kids"), "unwritable.test");
        srv.fallback([](const HttpRequest&) { return kidwinPage("anything"); });
        // The parent's main window, as far as Kid Mode sees it: its viewer.
        mainViewer = std::make_unique<HTMLViewer>();
        mainViewer->resize(800, 600);
        mainWindow::viewerHook = [this](bool) { return mainViewer.get(); };
    }

    void TearDown() override
    {
        KidwinStayTest::TearDown();
        mainWindow::viewerHook = nullptr;
        mainViewer.reset();
    }

    void block(const QString& name) { ASSERT_TRUE(QDir().mkpath(dataFolder() + QLatin1Char('/') + name)); }

    QString bodyText() { return kidwinRunScript(viewer(), QStringLiteral("document.body.innerText")).toString(); }

    std::unique_ptr<HTMLViewer> mainViewer;
};

TEST_F(KidwinUnwritable, EnteringShowsTheHomePageWithTheSitesNames)
{
    block(QStringLiteral("kbhomepage.html"));
    block(QStringLiteral("Default_thumbs/1.jpg"));
    enter();
    ASSERT_TRUE(kid);
    EXPECT_FALSE(QFileInfo(dataFolder() + QStringLiteral("/kbhomepage.html")).isFile());
    EXPECT_TRUE(modKidBrowser::isHomePage(viewer()->currentURL())) << qPrintable(viewer()->currentURL());
    const QString text = bodyText();
    EXPECT_TRUE(text.contains(QStringLiteral("Kids"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("Crayons"))) << qPrintable(text);
    // The site's own picture is found beside the page's file.
    EXPECT_EQ(kidwinRunScript(viewer(), QStringLiteral("String(Array.from(document.images).filter(i => i.id != 'bg' && i.naturalWidth > 0).length)")),
              QStringLiteral("1"));
    EXPECT_TRUE(seams->messages.isEmpty());
    kidwinWaitPainted(viewer());
    saveShot(viewer(), "home-unwritable.png");

    // Its links lead to the sites, judged like any other load.
    viewer()->page()->runJavaScript(QStringLiteral("document.querySelector('a[href]').click()"));
    ASSERT_TRUE(kidwinWaitFor([&] { return !completed.isEmpty() && completed.last() == kKids; }));
    EXPECT_EQ(kidwinRunScript(viewer(), QStringLiteral("document.getElementById('p').innerText")), QStringLiteral("kids page"));

    // Home shows it again.
    completed.clear();
    kid->handleClick(QStringLiteral("tiHome"));
    ASSERT_TRUE(kidwinWaitFor([&] { return !completed.isEmpty() && modKidBrowser::isHomePage(completed.last()); }));
    EXPECT_TRUE(bodyText().contains(QStringLiteral("Crayons")));
    EXPECT_TRUE(seams->messages.isEmpty());

    // Once the stay is over, the parent is told what could not be written, once.
    modKidBrowser::FullscreenEnd();
    ASSERT_TRUE(kidwinWaitFor([&] { return !seams->messages.isEmpty(); }));
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_TRUE(seams->messages.first().startsWith(modLanguages::getCaption(QStringLiteral("MSG_FILENOTWRITTEN"))));
    EXPECT_TRUE(seams->messages.first().contains(dataFolder() + QStringLiteral("/kbhomepage.html")))
        << qPrintable(seams->messages.first());
    modKidBrowser::MakeHomePage(mainViewer.get());
    kidwinSettle();
    EXPECT_EQ(seams->messages.size(), 1);
}

TEST_F(KidwinUnwritable, TimeLimitShowsTimesUpPage)
{
    setPref(QStringLiteral("DefaultchkTimeout"), QStringLiteral("True"));
    setPref(QStringLiteral("DefaulttxtTimeout"), QStringLiteral("1"));
    enter();
    ASSERT_TRUE(kid);
    load(kKids);
    ASSERT_EQ(completed.last(), kKids);
    // The folder stops taking files during the stay.
    block(QStringLiteral("kbtimeout.html"));
    completed.clear();
    now = now.addSecs(60);
    ASSERT_TRUE(kidwinWaitFor([&] { return modKidBrowser::bTimeout; }));
    ASSERT_TRUE(kidwinWaitFor([&] { return !completed.isEmpty() && modKidBrowser::isTimeoutPage(completed.last()); }))
        << qPrintable(completed.join(QLatin1Char(' ')));
    EXPECT_EQ(kidwinRunScript(viewer(), QStringLiteral("document.querySelector('h1').innerText")), QStringLiteral("Time's Up!"));
    EXPECT_TRUE(modKidBrowser::isTimeoutPage(viewer()->currentURL())) << qPrintable(viewer()->currentURL());
    // The time limit's ticks find it in place: it is not made again.
    const qsizetype shown = completed.size();
    kid->timTimeout_Action();
    kidwinSettle();
    EXPECT_EQ(completed.size(), shown);
    EXPECT_TRUE(seams->messages.isEmpty());
    kidwinWaitPainted(viewer());
    saveShot(viewer(), "timeout-unwritable.png");

    // Nothing else loads. The ticks that bring the time-out page back would overtake the load on
    // a busy machine: hold them, the judge alone refuses.
    kid->timTimeout->stop();
    load(kKids);
    EXPECT_EQ(cancelled.last(), kKids);
    modKidBrowser::FullscreenEnd();
    ASSERT_TRUE(kidwinWaitFor([&] { return !seams->messages.isEmpty(); }));
    EXPECT_TRUE(seams->messages.first().contains(dataFolder() + QStringLiteral("/kbtimeout.html")))
        << qPrintable(seams->messages.first());
}

// Another program keeps the log's lock while the child browses and when the stay is left: the
// parent is told that the log could not be written, and the stay's lines follow once it lets go.
TEST_F(KidwinUnwritable, ALogHeldWhenTheStayEndsIsNamedToTheParent)
{
    enter();
    ASSERT_TRUE(kid);
    FileLockHolder holder(modKidBrowser::logFilePath());
    ASSERT_TRUE(holder.held());
    load(kKids);
    ASSERT_EQ(completed.last(), kKids);
    const QString refused = QStringLiteral("http://other.test/held.html");
    load(refused);
    ASSERT_EQ(cancelled.last(), refused);
    modKidBrowser::FullscreenEnd();
    ASSERT_TRUE(kidwinWaitFor([&] { return !seams->messages.isEmpty(); }));
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_TRUE(seams->messages.first().startsWith(modLanguages::getCaption(QStringLiteral("MSG_FILENOTWRITTEN"))));
    EXPECT_TRUE(seams->messages.first().contains(modKidBrowser::logFilePath())) << qPrintable(seams->messages.first());
    // Once: the main window's next home page says nothing more of the same lines.
    modKidBrowser::MakeHomePage(mainViewer.get());
    kidwinSettle();
    EXPECT_EQ(seams->messages.size(), 1);

    holder.release();
    const QString closed = QStringLiteral("Status\t") + modLanguages::getCaption(QStringLiteral("MSG_CLOSED"));
    ASSERT_TRUE(kidwinWaitFor([&] { return logLines().contains(closed); })) << qPrintable(logLines().join(u'\n'));
    const QStringList log = logLines();
    EXPECT_TRUE(log.contains(QStringLiteral("Allowed\t") + kKids));
    EXPECT_TRUE(log.contains(QStringLiteral("Blocked - ") + modLanguages::getCaption(QStringLiteral("MSG_RULE05"))
                             + QLatin1Char('\t') + refused))
        << qPrintable(log.join(u'\n'));
    EXPECT_EQ(seams->messages.size(), 1);
}
