// The banner: the list reader, the placement beside the page area, rotation, clicks, and the
// fetches of the list and the pictures from a local server.
#include "menus_Fixture.h"

#include "support/EngineWait.h"
#include "support/LocalHttpServer.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QCoreApplication>
#include <QMouseEvent>

#include <set>

namespace {

// The designed 800 x 500 window area: frame at 20, 0, 760 x 480; status line 18 high.
struct Area {
    // The children are owned by area and deleted with it; the constructor points
    // modMainForm::controls at them, so an Area must outlive every banner call of its test.
    QWidget area;
    QWidget* Frame1 = new QWidget(&area);
    QLabel* imgBanner = new QLabel(&area);
    QLabel* txtStatus = new QLabel(&area);
    QTimer* timBanner = new QTimer(&area);

    // iOrigTop and iOrigLeft give the frame's designed corner (20, 0), from which each placement
    // starts again.
    Area()
    {
        area.resize(800, 500);
        Frame1->setGeometry(20, 0, 760, 480);
        // Starts hidden at 25 x 25, so a test can see that loading a banner shows it and sets its
        // size.
        imgBanner->setGeometry(661, 14, 25, 25);
        imgBanner->hide();
        txtStatus->setGeometry(0, 482, 800, 18);
        modMainForm::controls.window = &area;
        modMainForm::controls.Frame1 = Frame1;
        modMainForm::controls.imgBanner = imgBanner;
        modMainForm::controls.txtStatus = txtStatus;
        modMainForm::controls.timBanner = timBanner;
        modBanner::iOrigTop = 0;
        modBanner::iOrigLeft = 20;
    }
};

// Sets only size, alignments and link; ImageURL is not set here, and tests that fetch pictures set
// it themselves.
std::shared_ptr<clsBanner> banner(int w, int h, const char* v, const char* hAlign, const char* link = "")
{
    auto b = std::make_shared<clsBanner>();
    b->Width = w;
    b->Height = h;
    b->vAlign = QLatin1String(v);
    b->hAlign = QLatin1String(hAlign);
    b->LinkURL = QLatin1String(link);
    return b;
}

QByteArray pngBytes(const QColor& c)
{
    // An 8 x 8 PNG of one colour; the tests read pixel (0, 0) of the shown pixmap to tell which
    // picture arrived.
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(c);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

void waitForPictures()
{
    // Waits until no picture fetch is outstanding, then handles pending events once so the last
    // result is applied before the test reads the label.
    EXPECT_TRUE(engineWaitFor([] { return modBanner::pendingPictureFetches() == 0; }));
    QCoreApplication::processEvents();
}

class MenusBanner : public MenusFixture {
protected:
    void SetUp() override
    {
        MenusFixture::SetUp();
        modTessaro::rbBanner = true;
        // Unless a test clears it, pictures come from this fetcher, which answers every address
        // with an empty image and makes no request.
        modBanner::pictureFetcher = [](const QString&) { return QImage(); };
    }
    void TearDown() override
    {
        // Put back before waiting so no later load needs a server; the wait lets fetches started
        // by the test end before the base class resets the banner state.
        modBanner::pictureFetcher = [](const QString&) { return QImage(); };
        waitForPictures();
        MenusFixture::TearDown();
    }
};

} // namespace

TEST_F(MenusBanner, ReadsSettingsAndBannersInOrder)
{
    // The first record holds the settings; TRUE is read as true, records may end in \r\n or \n,
    // and alignments are kept as written.
    const QString doc = QStringLiteral(
        "shuffle=false,rotate=TRUE,rotateseconds=5,count=2|\r\n"
        "imageurl=http://ads.example/a.png,linkurl=http://a.example/,width=468,height=60,valign=top,halign=left|\n"
        "imageurl=http://ads.example/b.png,linkurl=http://b.example/,width=120,height=400,valign=Top,halign=RIGHT");
    ASSERT_TRUE(modBanner::parseBannerList(doc));
    EXPECT_TRUE(modBanner::bannerRotate);
    EXPECT_FALSE(modBanner::bannerShuffle);
    EXPECT_EQ(modBanner::bannerRotateSeconds, 5);
    ASSERT_EQ(modBanner::bannerArray.size(), 2u);
    const clsBanner& a = *modBanner::bannerArray[0];
    EXPECT_EQ(a.ImageURL, QStringLiteral("http://ads.example/a.png"));
    EXPECT_EQ(a.LinkURL, QStringLiteral("http://a.example/"));
    EXPECT_EQ(a.Width, 468);
    EXPECT_EQ(a.Height, 60);
    EXPECT_EQ(a.vAlign, QStringLiteral("top"));
    EXPECT_EQ(modBanner::bannerArray[1]->hAlign, QStringLiteral("RIGHT"));
    // After two banners are read the index is 2, not 0.
    EXPECT_EQ(modBanner::bannerIndex, 2);
}

TEST_F(MenusBanner, ReaderEdgeCases)
{
    // A blank after each comma: only the first pair of the banner applies.
    ASSERT_TRUE(modBanner::parseBannerList(QStringLiteral("rotate=true,x=1|width=100, height=50, valign=top")));
    ASSERT_EQ(modBanner::bannerArray.size(), 1u);
    EXPECT_EQ(modBanner::bannerArray[0]->Width, 100);
    EXPECT_EQ(modBanner::bannerArray[0]->Height, 0);
    EXPECT_TRUE(modBanner::bannerArray[0]->vAlign.isEmpty());

    // Settings keys are trimmed; a value is cut before a second "=".
    modBanner::reset();
    ASSERT_TRUE(modBanner::parseBannerList(
        QStringLiteral(" rotate =true, rotateseconds=3|linkurl=http://x.example/?a=b,imageurl=p.png")));
    EXPECT_TRUE(modBanner::bannerRotate);
    EXPECT_EQ(modBanner::bannerRotateSeconds, 3);
    EXPECT_EQ(modBanner::bannerArray[0]->LinkURL, QStringLiteral("http://x.example/?a"));

    // Pieces without "=", doubled and trailing commas: skipped, no failure.
    modBanner::reset();
    ASSERT_TRUE(modBanner::parseBannerList(QStringLiteral("rotate=true,,junk|width=5,,height=6,")));
    EXPECT_EQ(modBanner::bannerArray[0]->Height, 6);
}

TEST_F(MenusBanner, NoBannerSwitchesTheBannerOff)
{
    // None of these holds a usable banner record: no bar, a record without a comma, an empty
    // record after the settings, or a bar alone.
    const char* docs[] = {
        "no bar at all",
        "rotate=true,count=3|single=pair|",  // the only banner record has no ","
        "rotate=true,count=5|",
        "|",
    };
    for (const char* doc : docs) {
        modBanner::reset();
        modTessaro::rbBanner = true;
        EXPECT_FALSE(modBanner::parseBannerList(QString::fromUtf8(doc))) << doc;
        // A failed read also clears rbBanner, so the main form shows no banner.
        EXPECT_FALSE(modTessaro::rbBanner) << doc;
        EXPECT_TRUE(modBanner::bannerArray.empty()) << doc;
    }
}

TEST_F(MenusBanner, CountAboveTheRecordsLeavesNoEmptySlot)
{
    // The count asks for far more banners than the two records given; the array is sized by the
    // records actually found.
    ASSERT_TRUE(modBanner::parseBannerList(
        QStringLiteral("count=2000000000,rotate=true|width=1,height=2|width=3,height=4")));
    ASSERT_EQ(modBanner::bannerArray.size(), 2u);
    for (const auto& b : modBanner::bannerArray)
        EXPECT_NE(b, nullptr);
    EXPECT_EQ(modBanner::bannerArray[1]->Width, 3);
}

TEST_F(MenusBanner, ShuffleGivesAPermutation)
{
    QString doc = QStringLiteral("shuffle=true,rotate=true");
    // Eight records with widths 0 to 7; after the shuffle each width must still be there exactly
    // once.
    for (int i = 0; i < 8; ++i)
        doc += QStringLiteral("|width=%1,height=1").arg(i);
    ASSERT_TRUE(modBanner::parseBannerList(doc));
    std::set<int> widths;
    for (const auto& b : modBanner::bannerArray)
        widths.insert(b->Width);
    EXPECT_EQ(widths.size(), 8u);
}

TEST_F(MenusBanner, PlacementBesideThePageArea)
{
    // Each row gives the declared size and alignments, then the expected box and frame. The box is
    // 10 larger each way. For 468 x 60 top left the box is 478 x 70 at (20, 0); the frame starts
    // 10 below, at 80, and is 482 - 80 = 402 high. For 5000 x 5000 the box is cut to 760 wide and
    // 231 high, leaving the frame 241, half of 482. Negative sizes act as 0: a 10 x 10 box with
    // the frame from 20.
    const struct {
        int w, h;
        const char* v;
        const char* hAlign;
        QRect box;
        QRect frame;
    } rows[] = {
        {468, 60, "top", "left", QRect(20, 0, 478, 70), QRect(20, 80, 760, 402)},
        {120, 400, "top", "right", QRect(650, 0, 130, 410), QRect(20, 0, 620, 482)},
        {100, 300, "bottom", "LEFT", QRect(20, 172, 110, 310), QRect(140, 0, 640, 482)},
        {200, 50, "middle", "centre", QRect(0, 0, 210, 60), QRect(20, 0, 760, 412)},
        {0, 0, "", "", QRect(0, 0, 10, 10), QRect(20, 0, 760, 462)},
        // Declared sizes past the window are cut to it; the frame keeps half the area.
        {2000000000, 60, "top", "left", QRect(20, 0, 760, 70), QRect(20, 80, 760, 402)},
        {120, 2147483647, "top", "right", QRect(650, 0, 130, 482), QRect(20, 0, 620, 482)},
        {5000, 5000, "top", "left", QRect(20, 0, 760, 231), QRect(20, 241, 760, 241)},
        {700, 5000, "bottom", "left", QRect(20, 251, 710, 231), QRect(20, 0, 760, 241)},
        {400, 450, "top", "left", QRect(20, 0, 370, 460), QRect(400, 0, 380, 482)},
        {-500, -20, "top", "left", QRect(20, 0, 10, 10), QRect(20, 20, 760, 462)},
    };
    // A fresh Area per row puts the frame back to its designed place before each placement.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.v);
        Area a;
        modBanner::bannerArray = {banner(row.w, row.h, row.v, row.hAlign)};
        modBanner::bannerIndex = 0;
        modBanner::sizeBanner();
        EXPECT_EQ(a.imgBanner->geometry(), row.box);
        EXPECT_EQ(a.Frame1->geometry(), row.frame);
        // Placements never add up: the frame starts again from its designed place.
        modBanner::sizeBanner();
        EXPECT_EQ(a.Frame1->geometry(), row.frame);
    }
}

TEST_F(MenusBanner, RotationStepsAfterItsSeconds)
{
    Area a;
    modBanner::bannerArray = {banner(10, 10, "top", "left"), banner(20, 10, "top", "left")};
    modBanner::bannerRotateSeconds = 5;
    modBanner::bannerIndex = 0;
    modBanner::loadBanner();
    // With rotateseconds 5 the first four ticks leave the index alone and the fifth moves it on.
    for (int tick = 1; tick <= 4; ++tick)
        modMainForm::handleTimBanner();
    EXPECT_EQ(modBanner::bannerIndex, 0);
    modMainForm::handleTimBanner();
    EXPECT_EQ(modBanner::bannerIndex, 1);
    // 30 is the second banner's width of 20 plus the 10 the placement adds.
    EXPECT_EQ(a.imgBanner->width(), 30);
    for (int tick = 1; tick <= 5; ++tick)
        modMainForm::handleTimBanner();
    // Five more ticks step past the last banner and wrap the index back to 0.
    EXPECT_EQ(modBanner::bannerIndex, 0);

    // Without rotateseconds the banner changes at every tick.
    modBanner::bannerRotateSeconds = 0;
    modMainForm::handleTimBanner();
    EXPECT_EQ(modBanner::bannerIndex, 1);

    // Nothing to rotate: no failure.
    modBanner::bannerArray.clear();
    // With an empty array neither a tick nor a press may read a banner.
    modMainForm::handleTimBanner();
    modMainForm::handleBannerMousedown();
}

TEST_F(MenusBanner, PressOpensOnlyWebLinks)
{
    Area a;
    // Only http and https links, in either case, reach the opener; file paths, script links and
    // empty links open nothing.
    const struct {
        const char* link;
        bool opens;
    } rows[] = {
        {"http://a.example/page", true},
        {"HTTPS://a.example/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"", false},
    };
    for (const auto& row : rows) {
        seams().opened.clear();
        modBanner::bannerArray = {banner(10, 10, "top", "left", row.link)};
        modBanner::bannerIndex = 0;
        modMainForm::handleBannerMousedown();
        EXPECT_EQ(seams().opened.size(), row.opens ? 1 : 0) << row.link;
    }
    seams().opened.clear();
    // An index past the only banner opens nothing.
    modBanner::bannerIndex = 3;
    modMainForm::handleBannerMousedown();
    EXPECT_TRUE(seams().opened.isEmpty());
}

TEST_F(MenusBanner, ListFetchFailureOrErrorPageSwitchesTheBannerOff)
{
    LocalHttpServer server;
    HttpResponse missing;
    missing.status = 404;
    missing.body = "rotate=true|width=1,height=1";  // holds "|" but is no list
    server.route("/missing", missing);
    server.route("/list", HttpResponse{200, "text/plain", {}, "rotate=false|width=468,height=60,valign=top,halign=left", 0});

    // An error status turns the banner off even though the body could be read as a list.
    modTessaro::rbBannerURL = server.url(QStringLiteral("/missing"));
    EXPECT_FALSE(modBanner::getBannerData());
    EXPECT_FALSE(modTessaro::rbBanner);

    modBanner::reset();
    modTessaro::rbBanner = true;
    modTessaro::rbBannerURL = server.url(QStringLiteral("/list"));
    EXPECT_TRUE(modBanner::getBannerData());
    ASSERT_EQ(modBanner::bannerArray.size(), 1u);
    EXPECT_EQ(modBanner::bannerArray[0]->Width, 468);

    modBanner::reset();
    modTessaro::rbBannerURL.clear();
    server.clearRequests();
    // With no list address the read fails without any request, as the empty request log shows.
    EXPECT_FALSE(modBanner::getBannerData());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(MenusBanner, SetUpShowsAndRotatesTheFetchedBanners)
{
    LocalHttpServer server;
    server.route("/red.png", HttpResponse{200, "image/png", {}, pngBytes(Qt::red), 0});
    server.route("/blue.png", HttpResponse{200, "image/png", {}, pngBytes(Qt::blue), 0});
    const QString list = QStringLiteral("rotate=true,rotateseconds=1|imageurl=%1,linkurl=http://a.example/,width=8,height=8,"
                                        "valign=top,halign=left|imageurl=%2,linkurl=http://b.example/,width=8,height=8,"
                                        "valign=top,halign=left")
                             .arg(server.url(QStringLiteral("/red.png")), server.url(QStringLiteral("/blue.png")));
    server.route("/list", HttpResponse{200, "text/plain", {}, list.toUtf8(), 0});
    modTessaro::rbBannerURL = server.url(QStringLiteral("/list"));
    modBanner::pictureFetcher = nullptr;  // the real fetch

    Area a;
    modMainForm::Controls c = modMainForm::controls;
    // initMainForm takes a copy of the controls set by Area; with rbBanner on, it reads the list,
    // shows the first banner and starts the rotation timer.
    modMainForm::initMainForm(c);
    EXPECT_TRUE(a.imgBanner->isVisibleTo(&a.area));
    EXPECT_TRUE(a.timBanner->isActive());
    // The 8-high banner gives an 18-high box; the frame starts 10 below it at 28 and is 482 - 28 =
    // 454 high.
    EXPECT_EQ(a.Frame1->geometry(), QRect(20, 28, 760, 454));
    waitForPictures();
    ASSERT_FALSE(a.imgBanner->pixmap().isNull());
    EXPECT_EQ(a.imgBanner->pixmap().toImage().pixel(0, 0), QColor(Qt::red).rgb());

    // With rotateseconds 1 a single tick moves to the blue banner, whose picture is then fetched.
    modMainForm::handleTimBanner();
    waitForPictures();
    ASSERT_FALSE(a.imgBanner->pixmap().isNull());
    EXPECT_EQ(a.imgBanner->pixmap().toImage().pixel(0, 0), QColor(Qt::blue).rgb());

    seams().opened.clear();
    // A real press on the label opens the link of the banner now shown, the second one, not the
    // first.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(a.imgBanner, &press);
    ASSERT_EQ(seams().opened.size(), 1);
    EXPECT_EQ(seams().opened.at(0), QUrl(QStringLiteral("http://b.example/")));
}

TEST_F(MenusBanner, SlowPictureNeverHoldsTheEventThread)
{
    LocalHttpServer server;
    // The server answers after 3000 ms; loadBanner must return in under 2000 ms, well before the
    // picture arrives.
    const int answerMs = 3000;
    server.route("/slow.png", HttpResponse{200, "image/png", {}, pngBytes(Qt::green), answerMs});
    modBanner::pictureFetcher = nullptr;
    Area a;
    auto b = banner(8, 8, "top", "left");
    b->ImageURL = server.url(QStringLiteral("/slow.png"));
    modBanner::bannerArray = {b};
    modBanner::bannerIndex = 0;

    QElapsedTimer t;
    t.start();
    modBanner::loadBanner();
    // Well below the answer's delay, with room for a busy machine.
    EXPECT_LT(t.elapsed(), answerMs * 2 / 3);
    EXPECT_TRUE(a.imgBanner->isVisibleTo(&a.area));
    // The label is already shown but has no picture until the answer comes.
    EXPECT_TRUE(a.imgBanner->pixmap().isNull());

    // A timer on the event thread keeps firing while the picture is on its way (a held thread
    // would fire it once at most); a busy machine may skip some of its ticks.
    int ticks = 0;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&ticks] { ++ticks; });
    clock.start(100);
    waitForPictures();
    // At 100 ms per tick, a 3000 ms wait gives about 30 ticks; 5 is a low bar that a loaded
    // machine still clears.
    EXPECT_GE(ticks, 5);
    ASSERT_FALSE(a.imgBanner->pixmap().isNull());
    EXPECT_EQ(a.imgBanner->pixmap().toImage().pixel(0, 0), QColor(Qt::green).rgb());
}

TEST_F(MenusBanner, AnswerForAnEarlierBannerIsDropped)
{
    LocalHttpServer server;
    // The red picture answers 1500 ms late, so it arrives after the blue one.
    server.route("/slow.png", HttpResponse{200, "image/png", {}, pngBytes(Qt::red), 1500});
    server.route("/fast.png", HttpResponse{200, "image/png", {}, pngBytes(Qt::blue), 0});
    modBanner::pictureFetcher = nullptr;
    Area a;
    auto slow = banner(8, 8, "top", "left");
    slow->ImageURL = server.url(QStringLiteral("/slow.png"));
    auto fast = banner(8, 8, "top", "left");
    fast->ImageURL = server.url(QStringLiteral("/fast.png"));
    modBanner::bannerArray = {slow, fast};
    modBanner::bannerIndex = 0;
    modBanner::loadBanner();
    // The second load starts before the first answers; the late red answer belongs to a banner no
    // longer shown and must not replace the blue picture.
    modBanner::bannerIndex = 1;
    modBanner::loadBanner();
    waitForPictures();
    ASSERT_FALSE(a.imgBanner->pixmap().isNull());
    EXPECT_EQ(a.imgBanner->pixmap().toImage().pixel(0, 0), QColor(Qt::blue).rgb());
}
