// The capture window with a real viewer, and the picture sources of the Add Website window that
// need a server: the capture hand-over (faked grabs and a real one) and the download.
#include "sites/sites_Fixture.h"

#include "kidmode/web/kidwin_WebFixture.h"

#include "platform/HTMLViewer.h"
#include "platform/PictureCanvas.h"
#include "sites/frmAdd.h"
#include "sites/frmScreenshot.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>

class Capture : public SitesTest {
protected:
    void SetUp() override
    {
        // The server is reached before the base SetUp and its request log cleared after it, so
        // requestsFor sees only what this test's windows fetch.
        kidwinServer();   // every host reaches the local server
        SitesTest::SetUp();
        kidwinServer().clearRequests();
    }

    // The Add Website window with a capture under way for address.
    frmAdd* startCapture(const QString& address)
    {
        // Clicking the screenshot button with the address set opens the capture window; callers
        // read it back through frmScreenshot::existing.
        frmAdd* add = frmAdd::instance();
        add->show();
        add->txtURL->setText(address);
        add->cmdScreenshot->click();
        return add;
    }
    // Fakes the grab: answers pic and records the area asked for.
    void fakeGrab(const QImage& pic)
    {
        // The lambda captures this, which is why the fixture's TearDown clears the hook; each call
        // overwrites grabbed and grabArea, so a check sees only the latest grab.
        platform::grabHook() = [this, pic](QWidget* w, const QRect& area) {
            grabbed = w;
            grabArea = area;
            return pic;
        };
    }

    QWidget* grabbed = nullptr;
    QRect grabArea;
};

TEST_F(Capture, PicturesAreScaledIntoTheBoxAndHandedToThePreview)
{
    // Each row traces two scalings: the grab is fitted into 200x200 keeping its shape, then the
    // preview into 150x150. For 580x290 the width shrinks to 200 and the height by the same factor
    // to 100, and the preview takes three quarters of that, 150x75; a grab already inside the box,
    // like 199x200, is handed over unchanged and only the preview shrinks, to 149x150.
    const struct {
        QSize grabbed;
        QSize handed;
        QSize preview;
    } cases[] = {
        {{200, 200}, {200, 200}, {150, 150}},
        {{199, 200}, {199, 200}, {149, 150}},
        {{580, 580}, {200, 200}, {150, 150}},
        {{580, 290}, {200, 100}, {150, 75}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grabbed.width());
        fakeGrab(picture(c.grabbed.width(), c.grabbed.height(), Qt::blue));
        frmAdd* add = startCapture(QStringLiteral("http://kids.test/"));
        EXPECT_EQ(modGlobals::screenURL, QStringLiteral("http://kids.test/"));
        EXPECT_FALSE(modGlobals::screenCompleted);
        frmScreenshot* cap = frmScreenshot::existing();
        ASSERT_TRUE(cap);
        ASSERT_TRUE(cap->isVisible());
        cap->cmdScreenshot->click();

        EXPECT_EQ(grabbed, cap->HTMLViewer1);
        // The area asked for starts at the viewer's corner and leaves out a 20-pixel strip along
        // its right and bottom edges.
        EXPECT_EQ(grabArea, QRect(0, 0, cap->HTMLViewer1->width() - 20, cap->HTMLViewer1->height() - 20));
        EXPECT_EQ(cap->HTMLViewer1->size(), QSize(600, 600));
        EXPECT_TRUE(modGlobals::screenCompleted);
        EXPECT_EQ(modGlobals::screenshot.size(), c.handed);
        EXPECT_EQ(add->pThumb.size(), c.handed);
        EXPECT_EQ(add->Canvas1->backdrop().size(), c.preview);
        // The window closed on its own after the grab; running the posted deletes lets the next
        // row open a fresh one.
        EXPECT_EQ(frmScreenshot::existing(), nullptr);   // it closed itself
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(Capture, NoPictureEndsTheWaitAndKeepsTheEarlierOne)
{
    // An earlier capture left its picture in the hand-over value.
    modGlobals::screenshot = picture(30, 30, Qt::green);
    frmAdd* add = startCapture(QStringLiteral("http://kids.test/"));
    // Set directly so the test can see whether a capture that yields nothing replaces it.
    add->pThumb = picture(60, 60, Qt::red);

    // The close box.
    QPointer<frmScreenshot> cap = frmScreenshot::existing();
    ASSERT_TRUE(cap);
    cap->close();
    // Runs the posted deletion so the guarded pointer turns null once closing has destroyed the
    // window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(cap);
    EXPECT_EQ(add->pThumb.size(), QSize(60, 60));

    // A grab that yields nothing.
    fakeGrab(QImage());
    add->cmdScreenshot->click();
    ASSERT_TRUE(frmScreenshot::existing());
    frmScreenshot::existing()->cmdScreenshot->click();
    EXPECT_EQ(frmScreenshot::existing(), nullptr);
    // A null picture leaves screenCompleted false and pThumb at 60x60, yet the window still
    // closes.
    EXPECT_FALSE(modGlobals::screenCompleted);
    EXPECT_EQ(add->pThumb.size(), QSize(60, 60));

    // The window is still usable: the next capture delivers.
    fakeGrab(picture(200, 200));
    add->cmdScreenshot->click();
    frmScreenshot::existing()->cmdScreenshot->click();
    EXPECT_EQ(add->pThumb.size(), QSize(200, 200));
}

TEST_F(Capture, ClosingTheAddWindowClosesTheCapture)
{
    frmAdd* add = startCapture(QStringLiteral("http://kids.test/"));
    QPointer<frmScreenshot> cap = frmScreenshot::existing();
    ASSERT_TRUE(cap);
    add->cmdCancel->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(cap);
    EXPECT_EQ(frmAdd::existing(), nullptr);
    EXPECT_FALSE(modGlobals::screenCompleted);
}

TEST_F(Capture, CountdownRunsFromFiveAndGoesOnWhenStartedAgain)
{
    startCapture(QStringLiteral("http://kids.test/"));
    frmScreenshot* cap = frmScreenshot::existing();
    const QString prefix = QStringLiteral("Please wait while the page loads (");
    // The title counts down from 5, one step for each 1000 ms tick.
    EXPECT_EQ(cap->windowTitle(), prefix + QStringLiteral("5)"));
    EXPECT_TRUE(cap->Timer2->isActive());
    EXPECT_EQ(cap->Timer2->interval(), 1000);
    cap->Timer2_Action();
    EXPECT_EQ(cap->windowTitle(), prefix + QStringLiteral("4)"));
    cap->Init();   // not reset
    EXPECT_EQ(cap->windowTitle(), prefix + QStringLiteral("3)"));
    // Six ticks from 3 would pass below zero, yet the title stops at 0, so the count is floored
    // there and the button is then enabled.
    for (int i = 0; i < 6; ++i)
        cap->Timer2_Action();
    EXPECT_EQ(cap->windowTitle(), prefix + QStringLiteral("0)"));
    EXPECT_TRUE(cap->cmdScreenshot->isEnabled());
}

TEST_F(Capture, ARealCaptureOfAServedPageReachesThePreview)
{
    kidwinServer().route("/blue",
                         [](const HttpRequest&) {
                             HttpResponse r;
                             r.body = "<html><body style='margin:0;background:rgb(0,0,255)'></body></html>";
                             return r;
                         },
                         "blue.test");
    frmAdd* add = startCapture(QStringLiteral("http://blue.test/blue"));
    frmScreenshot* cap = frmScreenshot::existing();
    ASSERT_TRUE(cap);
    // Waits for the viewer's first finished load, then for a painted frame.
    QSignalSpy done(cap->HTMLViewer1, &QWebEngineView::loadFinished);
    ASSERT_TRUE(kidwinWaitFor([&] { return done.count() > 0; }));
    ASSERT_TRUE(kidwinWaitPainted(cap->HTMLViewer1));
    // The renderer's frame reaches the window some time after the page painted it: on a loaded
    // machine a capture taken at once can still find the blank page before it.
    ASSERT_TRUE(kidwinWaitFor([&] {
        const QImage shown = cap->HTMLViewer1->grab().toImage();
        // The centre pixel must be mostly blue with little red, as the served rgb(0,0,255) page
        // is.
        return !shown.isNull() && shown.pixelColor(shown.rect().center()).blue() > 200
            && shown.pixelColor(shown.rect().center()).red() < 40;
    }));
    EXPECT_FALSE(kidwinServer().requestsFor("blue.test").isEmpty());

    // The click may delete cap, so the check afterwards goes through this guarded copy.
    QPointer<frmScreenshot> gone = cap;
    cap->cmdScreenshot->click();
    EXPECT_FALSE(gone && gone->isVisible());
    ASSERT_FALSE(add->pThumb.isNull());
    // The 600x600 viewer less its 20-pixel strip gives 580x580, which the 200x200 box takes as in
    // the first test.
    EXPECT_EQ(add->pThumb.size(), QSize(200, 200));
    const QColor mid = add->pThumb.pixelColor(100, 100);
    EXPECT_LT(mid.red(), 40);
    EXPECT_GT(mid.blue(), 200);
    EXPECT_FALSE(add->Canvas1->backdrop().isNull());
}

TEST_F(Capture, DownloadTakesOnlyAPicture)
{
    // 80x40 already fits the 200x200 box, so an accepted download keeps that exact size.
    const QByteArray png = pngBytes(picture(80, 40, Qt::darkGreen));
    HttpResponse pic;
    pic.contentType = "image/png";
    pic.body = png;
    kidwinServer().route("/pic.png", pic);
    HttpResponse html = kidwinPage("<p>not a picture</p>");
    kidwinServer().route("/page.png", html);
    HttpResponse huge = pic;
    huge.body = png + QByteArray(11 * 1024 * 1024, '\0');   // a picture, but over the picture cap
    kidwinServer().route("/huge.png", huge);
    HttpResponse missing = pic;
    missing.status = 404;   // a picture body, but a failed answer
    kidwinServer().route("/missing.png", missing);

    frmAdd* add = frmAdd::instance();
    add->show();
    add->rbIcon[2]->setChecked(true);
    // Good and bad answers alternate, so each rejection is seen to empty pThumb and the preview
    // right after a good picture, and the second /pic.png shows that a good one loads again after
    // a rejection.
    const struct {
        const char* path;
        QSize size;
    } cases[] = {
        {"/pic.png", {80, 40}},
        {"/missing.png", {}},
        {"/page.png", {}},
        {"/pic.png", {80, 40}},
        {"/huge.png", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        add->txtImgURL->setText(kidwinServer().url(QString::fromLatin1(c.path)));
        add->cmdDownload->click();
        // An invalid size in a row means no picture: pThumb must then be 0x0 and the preview
        // backdrop null.
        EXPECT_EQ(add->pThumb.size(), c.size.isValid() ? c.size : QSize(0, 0));
        EXPECT_EQ(add->Canvas1->backdrop().isNull(), !c.size.isValid());
    }
    // Rejected downloads raise no message through the seams.
    EXPECT_TRUE(seams->messages.isEmpty());
}
