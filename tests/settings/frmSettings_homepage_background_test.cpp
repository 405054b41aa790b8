// The home-page tab's background: the four types and their previews, the built-in pictures, an
// own picture picked with Browse, the colour pickers and the stretch switch.
#include "settings_Fixture.h"

#include "platform/ColorRectangle.h"
#include "platform/PictureCanvas.h"
#include "foundation/modGlobals.h"
#include "foundation/PackagedItems.h"

#include <QCheckBox>
#include <QDir>
#include <QImageReader>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns the pixel at the middle of the picture, or an invalid colour for a null picture, so one
// solid-coloured file can be checked by a single sample.
QColor centre(const QImage& pic)
{
    return pic.isNull() ? QColor() : pic.pixelColor(pic.width() / 2, pic.height() / 2);
}

// Each channel may differ by up to 12, which lets JPEG-saved and scaled pictures still match; an
// invalid colour on either side never matches, so an empty preview always fails.
bool near(const QColor& a, const QColor& b)
{
    return a.isValid() && b.isValid() && std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12
        && std::abs(a.blue() - b.blue()) <= 12;
}

// A file that cannot be opened reads as "<missing>", so comparing it with real stored bytes fails
// rather than matching an empty read.
QByteArray bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE here only leaves this helper, not the calling test, so a failed save shows up in the
// later picture checks as well.
void savePicture(const QString& path, QSize size, const QColor& colour, const char* format)
{
    QImage pic(size, QImage::Format_RGB32);
    pic.fill(colour);
    ASSERT_TRUE(pic.save(path, format)) << path.toStdString();
}

// Built-in background n as the package holds it.
QImage builtIn(int n)
{
    // Package numbering starts at 1, while tile and preset indexes start at 0: preset 4 is checked
    // against builtIn(5), and tile 6 against builtIn(7).
    return QImage::fromData(PackagedItems::bkgPicNumber(n));
}

// What the tab shows for a background type: the picture preview (else the colour preview), and
// which of the colour and browse buttons is enabled.
struct TypeState {
    // canvas true means Canvas1 shows and Rectangle1 is hidden, false the other way round;
    // expectState checks both.
    bool canvas, colour, browse;
};

} // namespace

class HomepageBackground : public SettingsTest {
protected:
    // lastFolder is cleared so the first Browse request of a test starts with an empty folder;
    // cColor is set to black so a random-colour pick can be seen to change it.
    void SetUp() override
    {
        SettingsTest::SetUp();
        modGlobals::lastFolder.clear();
        modKidBrowser::cColor = QColor(0, 0, 0);
    }
    void TearDown() override
    {
        modGlobals::lastFolder.clear();
        SettingsTest::TearDown();
    }

    // Checks both previews, so a state where both are shown or both are hidden fails.
    void expectState(const TypeState& s)
    {
        EXPECT_EQ(!w->Canvas1->isHidden(), s.canvas);
        EXPECT_EQ(!w->Rectangle1->isHidden(), !s.canvas);
        EXPECT_EQ(w->cmdColor->isEnabled(), s.colour);
        EXPECT_EQ(w->cmdBrowse->isEnabled(), s.browse);
    }
    // The preview the stored type shows: the colour of Rectangle1 or the centre of Canvas1.
    QColor preview() const
    {
        // Samples whichever preview is visible, which lets one comparison serve both picture types
        // and the chosen-colour type.
        return !w->Canvas1->isHidden() ? centre(w->Canvas1->backdrop()) : w->Rectangle1->fillColor();
    }
    // Stored picks of the current user that every type row below can tell apart.
    void storeChoices(const QString& user, const QColor& colour, int preset, const QColor& own)
    {
        setPref(user + "r", QString::number(colour.red()));
        setPref(user + "g", QString::number(colour.green()));
        setPref(user + "b", QString::number(colour.blue()));
        setPref(user + "preSetBKG", QString::number(preset));
        QDir().mkpath(dataFolder());
        savePicture(dataFolder() + "/" + user + "own.png", QSize(40, 30), own, "PNG");
        setPref(user + "bkgImageName", user + "own.png");
    }
};

// Indexed by background type 0 to 3, in the order of the rbBackground buttons.
const TypeState kTypeStates[] = {
    {false, false, false},  // random colour
    {false, true, false},   // chosen colour
    {true, false, true},    // own picture
    {true, false, false},   // built-in picture: neither button is of use
};

TEST_F(HomepageBackground, ChoosingEachTypeShowsItsPreviewStoresItAndRebuilds)
{
    storeChoices("Default", QColor(10, 20, 30), 4, QColor(200, 40, 40));
    open();
    // Type 0 is left invalid because a random colour cannot be predicted; preset 4 maps to
    // builtIn(5).
    const QColor expected[] = {QColor(), QColor(10, 20, 30), QColor(200, 40, 40), centre(builtIn(5))};
    int before = rebuilds;
    // The loop visits every type once and ends on 1 again; each click must store the type and
    // cause exactly one rebuild.
    for (int type : {1, 0, 2, 3, 1}) {
        SCOPED_TRACE(type);
        w->rbBackground(type)->click();
        expectState(kTypeStates[type]);
        EXPECT_EQ(pref("Defaultbgtype"), QString::number(type));
        EXPECT_EQ(rebuilds, ++before);
        if (type == 0) {
            EXPECT_EQ(w->Rectangle1->fillColor(), modKidBrowser::cColor);
            // The random colour has to be copied into the preview and has to differ from the black
            // set in SetUp, with every channel at least 2.
            EXPECT_GE(std::min({modKidBrowser::cColor.red(), modKidBrowser::cColor.green(), modKidBrowser::cColor.blue()}), 2);
        } else {
            EXPECT_TRUE(near(preview(), expected[type])) << preview().name().toStdString();
        }
        if (type == 1)
            EXPECT_EQ(modKidBrowser::cColor, QColor(10, 20, 30));
    }
    // The built-in preview is fitted into the preview box.
    w->rbBackground(3)->click();
    // The built-in picture is scaled to the 171-pixel width of the box, and its height may not go
    // past 144.
    EXPECT_EQ(w->Canvas1->backdrop().width(), 171);
    EXPECT_LE(w->Canvas1->backdrop().height(), 144);
}

TEST_F(HomepageBackground, EveryFillAppliesTheStoredTypeAndStoresNothing)
{
    storeChoices("Default", QColor(10, 20, 30), 4, QColor(200, 40, 40));
    storeChoices("Ben", QColor(90, 80, 70), 8, QColor(40, 40, 200));
    setPref("Users", "Ben|");
    // Ben's preset 8 maps to builtIn(9); the two users' colours and pictures differ, so the
    // preview shows which user it was filled for.
    const QColor defaults[] = {QColor(), QColor(10, 20, 30), QColor(200, 40, 40), centre(builtIn(5))};
    const QColor bens[] = {QColor(), QColor(90, 80, 70), QColor(40, 40, 200), centre(builtIn(9))};
    for (int type = 0; type < 4; ++type) {
        SCOPED_TRACE(type);
        // A number followed by text: the fill reads the type, and a store would show.
        setPref("Defaultbgtype", QString::number(type) + "x");
        setPref("Benbgtype", QString::number(type) + "x");
        open();
        EXPECT_TRUE(w->rbBackground(type)->isChecked());
        expectState(kTypeStates[type]);
        if (type > 0)
            EXPECT_TRUE(near(preview(), defaults[type])) << preview().name().toStdString();

        // The same type for the next user: the selected button stays, the preview follows him.
        w->cmbUser->setCurrentIndex(1);
        // Emitting activated by hand follows setCurrentIndex, because setting the index alone does
        // not emit activated.
        emit w->cmbUser->activated(1);
        EXPECT_TRUE(w->rbBackground(type)->isChecked());
        expectState(kTypeStates[type]);
        if (type > 0)
            EXPECT_TRUE(near(preview(), bens[type])) << preview().name().toStdString();
        // Both stored values still carry the "x", so neither opening the tab nor switching user
        // wrote the type back.
        EXPECT_EQ(pref("Defaultbgtype"), QString::number(type) + "x");
        EXPECT_EQ(pref("Benbgtype"), QString::number(type) + "x");
        closeWindow();
        // The switch stores Ben as current user, so it is reset to start the next open from
        // Default.
        setPref("currUser", "Default");
    }
}

TEST_F(HomepageBackground, OwnPictureIsPreviewedAsStoredAndNeverWrittenAgain)
{
    QDir().mkpath(dataFolder());
    savePicture(dataFolder() + "/mine.png", QSize(60, 40), QColor(30, 160, 60), "PNG");
    const QByteArray stored = bytes(dataFolder() + "/mine.png");
    setPref("Defaultbgtype", "2");
    setPref("DefaultbkgImageName", "mine.png");
    open();
    // Opening and a further refresh must both leave the stored file byte for byte as it was.
    w->refreshSettings();  // a third fill
    EXPECT_EQ(bytes(dataFolder() + "/mine.png"), stored);
    // A 60 x 40 picture scaled by 171/60 = 2.85 becomes 171 x 114, within the 144 limit.
    EXPECT_EQ(w->Canvas1->backdrop().size(), QSize(171, 114));
    EXPECT_TRUE(near(centre(w->Canvas1->backdrop()), QColor(30, 160, 60)));

    // Only a file of the data folder itself is previewed; nothing there empties the preview.
    savePicture(dataHome() + "/outside.png", QSize(60, 40), Qt::red, "PNG");
    // A path leaving the folder, a missing file and an empty name must all give a null preview.
    for (const char* name : {"../outside.png", "missing.png", ""}) {
        SCOPED_TRACE(name);
        setPref("DefaultbkgImageName", name);
        // Switching to type 1 and back to 2 reloads the own-picture preview with the new stored
        // name.
        w->rbBackground(1)->click();
        w->rbBackground(2)->click();
        EXPECT_TRUE(w->Canvas1->backdrop().isNull());
    }
}

TEST_F(HomepageBackground, ClickedTileBecomesTheUsersBackground)
{
    setPref("Defaultbgtype", "1");
    open();
    w->TabPanel1->setCurrentIndex(2);
    const int before = rebuilds;
    // The tile click alone must select the built-in type, store preset and type, and write the
    // user's background file as JPEG.
    QTest::mouseClick(w->imgBkg(6), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(w->rbBackground(3)->isChecked());
    EXPECT_EQ(pref("Defaultbgtype"), "3");
    EXPECT_EQ(pref("DefaultpreSetBKG"), "6");
    EXPECT_EQ(pref("DefaultbkgImageName"), "Defaultbackground.jpg");
    const QString file = dataFolder() + "/Defaultbackground.jpg";
    EXPECT_EQ(QImageReader(file).format(), "jpeg");
    EXPECT_TRUE(near(centre(QImage(file)), centre(builtIn(7))));
    // Makes sure pictures 7 and 1 differ, so the checks on picture 7 cannot pass by chance.
    EXPECT_FALSE(near(centre(builtIn(7)), centre(builtIn(1))));
    EXPECT_TRUE(near(centre(w->Canvas1->backdrop()), centre(builtIn(7))));
    expectState(kTypeStates[3]);
    // The type is stored with the picture: one rebuild.
    EXPECT_EQ(rebuilds, before + 1);

    // Already on the built-in type: one rebuild with the new picture.
    QTest::mouseClick(w->imgBkg(11), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(pref("DefaultpreSetBKG"), "11");
    EXPECT_TRUE(near(centre(QImage(file)), centre(builtIn(12))));
    EXPECT_EQ(rebuilds, before + 2);

    // "Choose an image" then shows the same picture: the user's background file.
    w->rbBackground(2)->click();
    EXPECT_TRUE(near(centre(w->Canvas1->backdrop()), centre(builtIn(12))));
}

TEST_F(HomepageBackground, LoadBkgShowsPresetsFittedAndEmptiesOnAnythingElse)
{
    open();
    // loadBKG(0) caches the package's first picture in the data folder as bkgPic01, so the file
    // name counts from 1 while the argument counts from 0.
    w->loadBKG(0);
    EXPECT_TRUE(QFile::exists(dataFolder() + "/bkgPic01"));
    EXPECT_TRUE(near(centre(w->Canvas1->backdrop()), centre(builtIn(1))));
    w->loadBKG(11);
    EXPECT_TRUE(QFile::exists(dataFolder() + "/bkgPic12"));
    EXPECT_TRUE(near(centre(w->Canvas1->backdrop()), centre(builtIn(12))));
    // Each bad index first loads index 11, so a null backdrop afterwards proves the bad index
    // cleared it.
    for (int index : {12, -1}) {
        w->loadBKG(11);
        w->loadBKG(index);
        EXPECT_TRUE(w->Canvas1->backdrop().isNull()) << index;
    }
    // A cache file already there is used as it stands, wide or tall, fitted into 171 x 144.
    savePicture(dataFolder() + "/bkgPic03", QSize(342, 100), Qt::blue, "PNG");
    savePicture(dataFolder() + "/bkgPic04", QSize(100, 300), Qt::red, "PNG");
    w->loadBKG(2);
    EXPECT_EQ(w->Canvas1->backdrop().size(), QSize(171, 50));
    EXPECT_TRUE(near(centre(w->Canvas1->backdrop()), Qt::blue));
    w->loadBKG(3);
    EXPECT_EQ(w->Canvas1->backdrop().size(), QSize(48, 144));
}

TEST_F(HomepageBackground, BrowsedPictureIsImportedUnderANewNameOnly)
{
    QDir().mkpath(dataFolder());
    // Data-folder files a picked file's name could stand for.
    writeDataFile("kbhomepage.html", "<html>home</html>");
    modKidBrowser::makeDefaultPicture(dataFolder() + "/Defaultbackground.jpg", 1);
    // These files, and the database checked below, must come through every import unchanged even
    // when a picked file bears the same name.
    const QStringList guarded = {"kbhomepage.html", "Defaultbackground.jpg"};
    QMap<QString, QByteArray> before;
    for (const QString& name : guarded)
        before[name] = bytes(dataFolder() + "/" + name);

    QTemporaryDir elsewhere;
    const QString pictures = elsewhere.path() + "/Pictures";
    QDir().mkpath(pictures);
    struct Pick {
        const char* name;
        QColor colour;  // invalid: no picture
    };
    // cat.png gets no picture; it is written as plain text below, so its import must fail.
    const Pick picks[] = {{"prefs.rsd", QColor(250, 0, 0)},
                          {"kbhomepage.html", QColor(0, 0, 250)},
                          {"Defaultbackground.jpg", QColor(250, 250, 0)},
                          {"cat.png", QColor()}};
    for (const Pick& p : picks) {
        if (p.colour.isValid())
            savePicture(pictures + "/" + p.name, QSize(80, 60), p.colour, "PNG");
    }
    QFile words(pictures + "/cat.png");
    ASSERT_TRUE(words.open(QIODevice::WriteOnly));
    words.write("a cat, in words");
    words.close();

    setPref("Defaultbgtype", "2");
    open();
    QList<platform::OpenFileRequest> requests;
    QString answer;
    // Every request is recorded and each returns whatever path answer holds at that moment.
    platform::hooks().chooseOpenFile = [&](const platform::OpenFileRequest& r) {
        requests << r;
        return answer;
    };
    QString lastName = "Defaultbackground.jpg";
    for (const Pick& p : picks) {
        SCOPED_TRACE(p.name);
        const QStringList filesBefore = QDir(dataFolder()).entryList(QDir::Files);
        const int rebuildsBefore = rebuilds;
        seams->messages.clear();
        answer = pictures + "/" + p.name;
        w->cmdBrowse->click();

        EXPECT_EQ(modGlobals::lastFolder, pictures);
        EXPECT_EQ(rebuilds, rebuildsBefore + 1);
        for (const QString& name : guarded)
            EXPECT_EQ(bytes(dataFolder() + "/" + name), before[name]) << name.toStdString();
        // Picking a file named prefs.rsd must not overwrite the settings database, whose header
        // must still read as SQLite.
        EXPECT_TRUE(bytes(dataFolder() + "/prefs.rsd").startsWith("SQLite format 3"));
        EXPECT_EQ(pref("Defaultbgtype"), "2");
        // Files in the folder now, less those there before the click, are the ones this import
        // added.
        QStringList added = QDir(dataFolder()).entryList(QDir::Files);
        for (const QString& name : filesBefore)
            added.removeAll(name);
        // A failed import adds no file, keeps the previous name and shows just the MSG_PICERROR
        // caption.
        if (!p.colour.isValid()) {
            EXPECT_TRUE(added.isEmpty()) << added.join(",").toStdString();
            EXPECT_EQ(pref("DefaultbkgImageName"), lastName);
            EXPECT_EQ(seams->messages, QStringList{modLanguages::getCaption("MSG_PICERROR")});
            continue;
        }
        ASSERT_EQ(added.size(), 1);
        const QString name = added.first();
        // An import is stored as a new JPEG named "Default_", 17 digits, an optional "_n" and
        // ".jpg", whatever the picked file was called.
        EXPECT_TRUE(QRegularExpression("^Default_\\d{17}(_\\d+)?\\.jpg$").match(name).hasMatch()) << name.toStdString();
        EXPECT_EQ(QImageReader(dataFolder() + "/" + name).format(), "jpeg");
        EXPECT_EQ(pref("DefaultbkgImageName"), name);
        EXPECT_TRUE(near(centre(w->Canvas1->backdrop()), p.colour));
        // 80 x 60 scaled by 171/80 gives 171 x 128.25, shown as 171 x 128.
        EXPECT_EQ(w->Canvas1->backdrop().size(), QSize(171, 128));
        EXPECT_TRUE(seams->messages.isEmpty());
        lastName = name;
    }
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests[0].title, "Open Image");
    EXPECT_EQ(requests[0].actionLabel, "Open Image");
    EXPECT_EQ(requests[0].prompt, "Select Image:");
    EXPECT_EQ(requests[0].cancelLabel, "Cancel");
    // The first request opens with an empty folder, since SetUp cleared lastFolder; the next one
    // opens in the folder of the last pick.
    EXPECT_EQ(requests[0].initialFolder, "");
    EXPECT_EQ(requests[1].initialFolder, pictures);

    // Cancelled: nothing stored, the page rebuilt all the same.
    answer.clear();
    const int rebuildsBefore = rebuilds;
    w->cmdBrowse->click();
    EXPECT_EQ(pref("DefaultbkgImageName"), lastName);
    EXPECT_EQ(rebuilds, rebuildsBefore + 1);

    // A tile click points the page back at the user's background file; the import stays.
    w->imgBkg_MouseDown(2, 0, 0);
    // The imported file stays in the data folder after the name is changed.
    EXPECT_EQ(pref("DefaultbkgImageName"), "Defaultbackground.jpg");
    EXPECT_TRUE(QFile::exists(dataFolder() + "/" + lastName));
}

TEST_F(HomepageBackground, ColourPickersStoreWhatTheyGiveBack)
{
    // Pointers to members let one loop drive both the background and the text colour button with
    // their previews and keys.
    struct Row {
        QPushButton* frmSettings::*button;
        platform::ColorRectangle* frmSettings::*preview;
        const char* keys[3];
    };
    const Row rows[] = {{&frmSettings::cmdColor, &frmSettings::Rectangle1, {"r", "g", "b"}},
                        {&frmSettings::cmdTextColor, &frmSettings::Rectangle2, {"r2", "g2", "b2"}}};
    setPref("Defaultbgtype", "1");
    open();
    QColor answer;
    bool confirm = true;
    QList<QColor> starts;
    QStringList prompts;
    // A cancel is simulated by returning false and an invalid colour.
    platform::hooks().chooseColor = [&](const QColor& initial, QColor& chosen, const QString& prompt) {
        starts << initial;
        prompts << prompt;
        chosen = confirm ? answer : QColor();
        return confirm;
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.keys[0]);
        auto key = [&](int i) { return QString("Default") + r.keys[i]; };
        int before = rebuilds;
        confirm = true;
        answer = QColor(255, 0, 0);
        (w.data()->*r.button)->click();
        EXPECT_EQ(pref(key(0)), "255");
        EXPECT_EQ(pref(key(1)), "0");
        EXPECT_EQ(pref(key(2)), "0");
        EXPECT_EQ((w.data()->*r.preview)->fillColor(), QColor(255, 0, 0));
        EXPECT_EQ(rebuilds, ++before);

        // Cancelled: the start colour again, never black.
        setPref(key(0), "12");
        setPref(key(1), "34");
        setPref(key(2), "56");
        confirm = false;
        (w.data()->*r.button)->click();
        EXPECT_EQ(starts.last(), QColor(12, 34, 56));
        EXPECT_EQ(pref(key(0)), "12");
        EXPECT_EQ(pref(key(1)), "34");
        EXPECT_EQ(pref(key(2)), "56");
        EXPECT_EQ((w.data()->*r.preview)->fillColor(), QColor(12, 34, 56));
        EXPECT_EQ(rebuilds, ++before);
    }
    // The first picker opens at green and the text-colour picker at black; later openings start
    // from the stored colour.
    EXPECT_EQ(starts.first(), QColor(0, 255, 0));
    EXPECT_EQ(starts[2], QColor(0, 0, 0));
    EXPECT_EQ(prompts.first(), "Select a Color");
}

TEST_F(HomepageBackground, StretchIsStoredOnlyWhenTheParentChangesIt)
{
    setPref("BenchkStretch", "False");
    setPref("Users", "Ben|");
    open();
    int before = rebuilds;
    w->chkStretch->click();
    // Default has no stored value, so the first click turns the box off and stores "False".
    EXPECT_EQ(pref("DefaultchkStretch"), "False");
    EXPECT_EQ(rebuilds, ++before);
    w->chkStretch->click();
    EXPECT_EQ(pref("DefaultchkStretch"), "True");
    w->cmbUser->setCurrentIndex(1);
    emit w->cmbUser->activated(1);
    // Showing Ben's stored "False" must not write either user's value.
    EXPECT_FALSE(w->chkStretch->isChecked());
    EXPECT_EQ(pref("BenchkStretch"), "False");
    EXPECT_EQ(pref("DefaultchkStretch"), "True");
}

TEST_F(HomepageBackground, UsersWhoseNamesCleanAlikeKeepTheirOwnPictures)
{
    // "Ann" and "Ann." are separate users whose background files could otherwise share one name.
    setPref("Users", "Ann|Ann.|");
    setPref("currUser", "Ann");
    open();
    w->imgBkg_MouseDown(1, 0, 0);
    w->cmbUser->setCurrentIndex(2);
    emit w->cmbUser->activated(2);
    ASSERT_EQ(pref("currUser"), "Ann.");
    w->imgBkg_MouseDown(5, 0, 0);

    const QString annFile = pref("AnnbkgImageName");
    const QString dotFile = pref("Ann.bkgImageName");
    EXPECT_EQ(annFile, "Annbackground.jpg");
    EXPECT_NE(dotFile, annFile);
    // The second user gets "Ann-", 32 hex digits and "background.jpg", so the first user's
    // "Annbackground.jpg" stays his.
    EXPECT_TRUE(QRegularExpression("^Ann-[0-9a-f]{32}background\\.jpg$").match(dotFile).hasMatch()) << dotFile.toStdString();
    EXPECT_TRUE(near(centre(QImage(dataFolder() + "/" + annFile)), centre(builtIn(2))));
    EXPECT_TRUE(near(centre(QImage(dataFolder() + "/" + dotFile)), centre(builtIn(6))));
    // writeHomePage returns the page path; the page written for the current user "Ann." must refer
    // to his own file.
    EXPECT_TRUE(modKidBrowser::writeHomePage(800).endsWith("kbhomepage.html"));
    QFile page(dataFolder() + "/kbhomepage.html");
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(page.readAll().contains(dotFile.toUtf8()));
}

TEST_F(HomepageBackground, AnOldSharedPictureNameIsStillReadAndThenMadeTheUsersOwn)
{
    // Stored by an older version for "Ann.": the name "Ann" shares.
    QDir().mkpath(dataFolder());
    savePicture(dataFolder() + "/Annbackground.jpg", QSize(40, 30), QColor(200, 40, 40), "JPG");
    setPref("currUser", "Ann.");
    setPref("Ann.bgtype", "2");
    setPref("Ann.bkgImageName", "Annbackground.jpg");
    // Before any rebuild the shared name still resolves to the existing picture.
    EXPECT_TRUE(near(centre(QImage(modKidBrowser::chosenBackgroundPath())), QColor(200, 40, 40)));

    // Writing the page copies the picture to the user's own file name and stores that name,
    // keeping the shared file.
    ASSERT_FALSE(modKidBrowser::writeHomePage(800).isEmpty());
    const QString own = modKidBrowser::userBackgroundFileName("Ann.");
    EXPECT_EQ(pref("Ann.bkgImageName"), own);
    EXPECT_TRUE(near(centre(QImage(dataFolder() + "/" + own)), QColor(200, 40, 40)));
    EXPECT_TRUE(QFileInfo::exists(dataFolder() + "/Annbackground.jpg")) << "the other user's file stays";

    // From then on this user's picks never touch the shared file.
    const QByteArray shared = bytes(dataFolder() + "/Annbackground.jpg");
    open();
    // Preset 3 maps to builtIn(4), which must go to the user's own file only.
    w->imgBkg_MouseDown(3, 0, 0);
    EXPECT_EQ(bytes(dataFolder() + "/Annbackground.jpg"), shared);
    EXPECT_TRUE(near(centre(QImage(dataFolder() + "/" + own)), centre(builtIn(4))));
}
