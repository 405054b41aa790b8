// The Add Website window: its proposal for the current page, the title shortening, the rule and
// source switches, a chosen picture file, and what OK writes, stores and refuses.
#include "sites/sites_Fixture.h"
#include "support/StoreTrouble.h"

#include "platform/PictureCanvas.h"
#include "sites/frmAdd.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Bitwise CRC-32 as PNG chunks carry it: start from all ones, take each byte's bits lowest first,
// and invert the result at the end.
quint32 crc32(const QByteArray& data)
{
    quint32 c = 0xffffffffu;
    for (const char ch : data) {
        c ^= quint8(ch);
        // The mask `0u - (c & 1u)` is all ones when the low bit is set and zero otherwise, so the
        // polynomial is XORed in only then, with no branch.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// One PNG chunk: the data length as four big-endian bytes, then type and data, then the CRC over
// type plus data.
QByteArray chunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray out;
    // The length counts the data alone, not the type or the CRC, so chunk("IEND", {}) gets a
    // length of zero.
    const quint32 n = quint32(data.size());
    out.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    const QByteArray body = type + data;
    const quint32 crc = crc32(body);
    out.append(body);
    out.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
    return out;
}

// A tiny PNG file whose header claims 40000 x 40000 pixels.
QByteArray pngClaimingHugeSize()
{
    QByteArray ihdr;
    // Width, then height, each as the big-endian bytes 00 00 9c 40.
    for (int i = 0; i < 2; ++i)
        ihdr.append(char(0)).append(char(0)).append(char(0x9c)).append(char(0x40));   // 40000
    // The other five header bytes fill out the fixed-size IHDR body and are the same in every use.
    ihdr.append(char(8)).append(char(6)).append(char(0)).append(char(0)).append(char(0));
    // Signature, header, one small data chunk and an empty end chunk: a file of a few dozen bytes
    // whose header alone claims 40000 x 40000 pixels, so only a size check made before decoding
    // can refuse it.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", QByteArray::fromHex("789c030000000001"))
        + chunk("IEND", {});
}

} // namespace

class AddSite : public SitesTest {
protected:
    frmAdd* open()
    {
        // Shown, so that isVisible() can tell whether OK kept the window open or closed it.
        frmAdd* w = frmAdd::instance();
        w->show();
        return w;
    }
    QStringList pngFiles() const
    {
        // Only the .png files lying directly in the data folder, sorted by name, so the count is
        // the number of pictures saved.
        return QDir(dataFolder()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    }
};

TEST_F(AddSite, ShortenTextCleansAndCutsAtAWordBoundary)
{
    // With this program name, "wimblo homepage" shortens to nothing, so the name is matched
    // regardless of case.
    modTessaro::rbProgName = QStringLiteral("Wimblo");
    const struct {
        const char* title;
        const char* name;
    } cases[] = {
        {"Games - Fun for Kids", "Games Fun for Kids"},
        {"Welcome to the Children's Zone", "Welcome to the"},
        {"wimblo homepage", ""},
        {"Abcdefghijklmnopqr", "Abcdefghijklmnopqr"},                   // 18 letters: taken
        {"Abcdefghijklmnopqrs tail", "Abcdefghijklmnopqrs tail"},       // 19: no word fits, all of it
        {"Abcdefghijklmnopqrstuvwxyzabcd", "Abcdefghijklmnopqrstuvwxyzabcd"},
        {"a    b", "a  b"},                                             // one pass: four blanks become two
        {"[Kids] {Club} (Home) *1* a/b c_d e:f g|h", "Kids Club Home 1 ab"},
        {"", ""},
    };
    // Each title is shortened to 20. Per the table, punctuation and brackets go, a title is cut at
    // the last word boundary that fits, and when the first word already passes the limit the whole
    // text stays. Blanks are halved in one pass, so four become two, not one.
    for (const auto& c : cases)
        EXPECT_EQ(frmAdd::ShortenText(QString::fromUtf8(c.title), 20), QString::fromUtf8(c.name)) << c.title;
}

TEST_F(AddSite, OpensOnTheMainWindowsPageAndResetsEveryChoice)
{
    // "|" splits a stored entry into fields, so the proposed address loses it: "a|b" becomes "ab".
    modKidBrowser::currURL = QStringLiteral("http://kid.test/a|b");
    modKidBrowser::currPage = QStringLiteral("Games - Fun for Kids");
    frmAdd* w = open();
    EXPECT_EQ(w->txtURL->text(), QStringLiteral("http://kid.test/ab"));   // no list delimiter
    EXPECT_EQ(w->txtName->text(), QStringLiteral("Games Fun for Kids"));

    // The parent changes everything; updateForm puts it back, but the pop-up switch.
    w->chkAllow->setChecked(false);
    // Unchecking chkAllow turns on the filter group and chkDir.
    EXPECT_TRUE(w->grpFilters->isEnabled());
    EXPECT_TRUE(w->chkDir->isEnabled());
    w->chkDir->setChecked(false);
    w->chkPopups->setChecked(true);
    w->rbIcon[2]->setChecked(true);
    // rbIcon[2] takes the picture from an address: its field is on and the screenshot button is
    // off.
    EXPECT_TRUE(w->txtImgURL->isEnabled());
    EXPECT_FALSE(w->cmdScreenshot->isEnabled());
    w->txtImgURL->setText(QStringLiteral("http://pic.test/x.png"));
    w->pThumb = picture(10, 10);
    // The main window is now on the home page file, so updateForm proposes no address and no name.
    modKidBrowser::currURL = QStringLiteral("file:///data/KBHomepage.html");
    modKidBrowser::currPage = QStringLiteral("Wimblo Homepage");
    // updateForm drops the picture and preview and resets each switch, except chkPopups, which
    // stays checked.
    w->updateForm();
    EXPECT_EQ(w->txtURL->text(), QStringLiteral("http://"));
    EXPECT_EQ(w->txtName->text(), QString());
    EXPECT_TRUE(w->pThumb.isNull());
    EXPECT_TRUE(w->Canvas1->backdrop().isNull());
    EXPECT_TRUE(w->chkAllow->isChecked());
    EXPECT_FALSE(w->grpFilters->isEnabled());
    EXPECT_TRUE(w->chkDir->isChecked());
    EXPECT_TRUE(w->chkPopups->isChecked());
    EXPECT_TRUE(w->rbIcon[0]->isChecked());
    EXPECT_TRUE(w->cmdScreenshot->isEnabled());
    EXPECT_FALSE(w->cmdBrowse->isEnabled());
    EXPECT_FALSE(w->txtImgURL->isEnabled());
    EXPECT_EQ(w->txtImgURL->text(), QStringLiteral("http://"));

    // Typed or pasted delimiters go at once.
    w->txtName->setText(QStringLiteral("Kid*^*s|Club"));
    // Both the entry end "*^*" and the field delimiter "|" are removed on each change of the text.
    EXPECT_EQ(w->txtName->text(), QStringLiteral("KidsClub"));
}

TEST_F(AddSite, ChoosingAPictureFileAndSwitchingSources)
{
    const QString folder = dataHome() + QStringLiteral("/pics");
    QDir().mkpath(folder);
    const QString wide = folder + QStringLiteral("/wide.png");
    ASSERT_TRUE(picture(300, 100).save(wide));
    // A file with a .png name that holds no picture.
    QFile text(folder + QStringLiteral("/notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();

    QList<platform::OpenFileRequest> asked;
    QString answer = wide;
    // The hook records every request and answers with whatever `answer` holds at that moment; the
    // test empties it to stand for a cancel.
    platform::hooks().chooseOpenFile = [&](const platform::OpenFileRequest& r) {
        asked << r;
        return answer;
    };
    frmAdd* w = open();
    // rbIcon[1] takes the picture from a file; with it, cmdBrowse is on.
    w->rbIcon[1]->setChecked(true);
    ASSERT_TRUE(w->cmdBrowse->isEnabled());
    w->cmdBrowse->click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].prompt, QStringLiteral("Select Image:"));
    EXPECT_EQ(asked[0].actionLabel, QStringLiteral("Open Image"));
    EXPECT_EQ(asked[0].title, QStringLiteral("Open Image"));
    EXPECT_EQ(asked[0].cancelLabel, QStringLiteral("Cancel"));
    EXPECT_EQ(w->pThumb.size(), QSize(300, 100));
    // The preview shows the 300 x 100 picture at 150 x 50, keeping its 3:1 shape.
    EXPECT_EQ(w->Canvas1->backdrop().size(), QSize(150, 50));
    // The chosen file's folder is remembered and offered as initialFolder in the next request.
    EXPECT_EQ(modGlobals::lastFolder, folder);

    // Cancelled: the picture stays; the next dialog starts in the last folder.
    answer.clear();
    w->cmdBrowse->click();
    EXPECT_EQ(asked[1].initialFolder, folder);
    EXPECT_FALSE(w->pThumb.isNull());

    // A file that is no picture gives none.
    answer = text.fileName();
    w->cmdBrowse->click();
    // A file that fails to load drops the earlier picture and its preview.
    EXPECT_TRUE(w->pThumb.isNull());
    EXPECT_TRUE(w->Canvas1->backdrop().isNull());

    // A picture that claims more pixels than a picture may have is not decoded.
    QFile bomb(folder + QStringLiteral("/bomb.png"));
    ASSERT_TRUE(bomb.open(QIODevice::WriteOnly));
    bomb.write(pngClaimingHugeSize());
    bomb.close();
    answer = bomb.fileName();
    w->cmdBrowse->click();
    // The oversized header gives no picture either.
    EXPECT_TRUE(w->pThumb.isNull());

    // Another source clears the picture and the preview.
    answer = wide;
    w->cmdBrowse->click();
    ASSERT_FALSE(w->pThumb.isNull());
    w->rbIcon[0]->setChecked(true);
    // Choosing another source drops the file's picture and its preview.
    EXPECT_TRUE(w->pThumb.isNull());
    EXPECT_TRUE(w->Canvas1->backdrop().isNull());
}

TEST_F(AddSite, PictureFileNamesComeFromTheAddressAndTheTime)
{
    // The fixed time gives the suffix 20100504132211, year down to second.
    const QDateTime when(QDate(2010, 5, 4), QTime(13, 22, 11));
    const struct {
        const char* url;
        const char* name;
    } cases[] = {
        {"ab-c/d.e", "abcde20100504132211.png"},
        {"http://kids.test:8080/a_b?x=1&y=..%2F", "httpkidstest8080a_bx1y2F20100504132211.png"},
        {"", "20100504132211.png"},
        {"../../etc/passwd", "etcpasswd20100504132211.png"},
    };
    // Per the table, only letters, digits and underscores of the address remain, so "../" and
    // "%2F" lose their dots, slashes and percent sign; an empty address leaves only the time.
    for (const auto& c : cases)
        EXPECT_EQ(frmAdd::pictureFileName(QString::fromUtf8(c.url), when), QString::fromUtf8(c.name)) << c.url;
    const QString longName = frmAdd::pictureFileName(QString(200, QLatin1Char('a')), when);
    // A 200-letter address is cut to 80 letters before the time.
    EXPECT_EQ(longName, QString(80, QLatin1Char('a')) + QStringLiteral("20100504132211.png"));

    // A third argument adds "_n" after the time, giving another name when one is taken.
    EXPECT_EQ(frmAdd::pictureFileName(QStringLiteral("ab"), when, 3), QStringLiteral("ab20100504132211_3.png"));

    // Cut in bytes, at a whole character: the name and the writer's temporary name beside it
    // ("." and up to 13 characters and ".tmp") stay within the file system's 255 bytes.
    const QString wide = QStringLiteral("http://例え.テスト/") + QString(100, QChar(0x8A9E));
    // The name in the file system's encoding; 18 bytes are "." plus up to 13 characters plus
    // ".tmp", the writer's temporary name beside it.
    const QByteArray wideName = QFile::encodeName(frmAdd::pictureFileName(wide, when, 999));
    EXPECT_LE(wideName.size() + 18, 255);
    // Each of the 100 characters takes 3 bytes in UTF-8, so the name must be cut. It is cut after
    // a whole character, so the bytes still decode and end on that character before the time.
    EXPECT_TRUE(wideName.startsWith(QStringLiteral("http例えテスト語").toUtf8())) << wideName.constData();
    EXPECT_TRUE(QString::fromUtf8(wideName).endsWith(QStringLiteral("語20100504132211_999.png")));
}

TEST_F(AddSite, APictureNeverReplacesAFileOrALink)
{
    const QDateTime when(QDate(2010, 5, 4), QTime(13, 22, 11));
    const QString folder = dataHome();
    // A regular file takes the first name and a link to a file that does not exist takes the "_2"
    // name.
    const QString first = folder + QStringLiteral("/ab20100504132211.png");
    QFile planted(first);
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write("someone else's");
    planted.close();
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/elsewhere"), folder + QStringLiteral("/ab20100504132211_2.png")));

    // savePicture passes over both taken names and writes to "_3".
    EXPECT_EQ(frmAdd::savePicture(folder, QStringLiteral("ab"), when, "new picture"),
              folder + QStringLiteral("/ab20100504132211_3.png"));
    QFile kept(first);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("someone else's"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/ab20100504132211_2.png")).isSymLink());
    // The link target still does not exist, so the writer neither followed the link nor replaced
    // it.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/elsewhere")));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::System).filter(QStringLiteral(".tmp")), QStringList());
}

// Two copies of the program on one data folder press OK for the same address in the same
// second: each site keeps a picture file of its own.
TEST_F(AddSite, TwoCopiesAddingAtOnceKeepTwoPictures)
{
    // The default list starts empty, so every entry counted afterwards was added in these rounds.
    setPref(QStringLiteral("DefaultSiteList"), QStringLiteral("None"));
    QDir().mkpath(dataFolder());
    const QColor colours[2] = {Qt::red, Qt::blue};
    // Five rounds of two children each: ten sites in all.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        frmAdd* w = open();
        w->txtURL->setText(QStringLiteral("http://kids.test/"));
        // Both presses fall within one second.
        while (QTime::currentTime().msec() > 300)
            QThread::msleep(20);
        // A pipe serves as a start gate: each child blocks reading one byte, and the parent writes
        // two at once to release both together.
        int barrier[2];
        ASSERT_EQ(pipe(barrier), 0);
        pid_t children[2];
        for (int c = 0; c < 2; ++c) {
            // Each child gets a copy of the open window; both children share the data folder and
            // the store on disk.
            children[c] = fork();
            ASSERT_GE(children[c], 0);
            if (children[c] == 0) {
                ::close(barrier[1]);
                w->txtName->setText(QStringLiteral("Copy%1_%2").arg(c).arg(round));
                w->pThumb = picture(50, 50, colours[c]);
                char go = 0;
                const bool started = ::read(barrier[0], &go, 1) == 1;
                w->cmdOK->click();
                // _exit skips the destructors and exit handlers copied from the test process; 0
                // means the child was released and no message was shown.
                _exit(started && seams->messages.isEmpty() ? 0 : 1);
            }
        }
        ::close(barrier[0]);
        // One byte per child.
        EXPECT_EQ(::write(barrier[1], "gg", 2), 2);
        ::close(barrier[1]);
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            // Each child must have exited normally with status 0.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        w->close();
    }

    // Every site names a file of its own, holding its own picture.
    const QStringList entries = siteList().split(QStringLiteral("*^*"), Qt::SkipEmptyParts);
    ASSERT_EQ(entries.size(), 10) << qPrintable(siteList());
    QStringList paths;
    for (const QString& entry : entries) {
        const QStringList fields = entry.split(u'|');
        ASSERT_EQ(fields.size(), 9) << qPrintable(entry);
        // Field 7 is "saved," followed by the picture path.
        const QString path = fields[7].mid(QStringLiteral("saved,").size());
        paths << path;
        const QImage stored(path);
        ASSERT_FALSE(stored.isNull()) << qPrintable(path);
        // The point lies inside the 200 x 200 stored picture; a Copy1 entry must hold blue and any
        // other red, so no site names its twin's file.
        EXPECT_EQ(stored.pixelColor(100, 100), colours[fields[0].startsWith(QLatin1String("Copy1")) ? 1 : 0])
            << qPrintable(entry);
    }
    paths.removeDuplicates();
    // Ten different paths and exactly ten files: no shared picture and none left over.
    EXPECT_EQ(paths.size(), 10) << qPrintable(siteList());
    EXPECT_EQ(pngFiles().size(), 10);
}

TEST_F(AddSite, ALongAddressInAnyScriptIsAdded)
{
    setPref(QStringLiteral("DefaultSiteList"), QStringLiteral("None"));
    // 100 characters of 3 bytes each in UTF-8: longer than one file name may be.
    const QString url = QStringLiteral("http://例え.テスト/") + QString(100, QChar(0x8A9E));
    frmAdd* w = open();
    w->txtName->setText(QStringLiteral("Words"));
    w->txtURL->setText(url);
    w->pThumb = picture(50, 50);
    w->cmdOK->click();
    EXPECT_TRUE(seams->messages.isEmpty()) << qPrintable(seams->messages.join(u';'));
    const QStringList files = pngFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(siteList().startsWith(QStringLiteral("Words|") + url + u'|')) << qPrintable(siteList());
    // The stored picture field names the single file written.
    EXPECT_TRUE(siteList().contains(QStringLiteral("|saved,") + dataFolder() + u'/' + files[0] + u'|'));
    // A successful OK leaves no window behind.
    EXPECT_EQ(frmAdd::existing(), nullptr);
}

TEST_F(AddSite, OkChecksEverythingBeforeWritingAnything)
{
    // The expected messages show the picture error before the address error, and a missing name is
    // reported as the address error.
    const struct {
        bool picture;
        const char* name;
        const char* url;
        QStringList messages;
    } cases[] = {
        {false, "", "", {"MSG_PICERROR", "MSG_URLERROR"}},
        {false, "Kids", "http://k.test/", {"MSG_PICERROR"}},
        {true, "", "http://k.test/", {"MSG_URLERROR"}},
        {true, "Kids", "", {"MSG_URLERROR"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.messages.join(u',').toStdString() + " " + c.name + " " + c.url);
        // Messages pile up over the cases, so they are cleared before each one.
        seams->messages.clear();
        frmAdd* w = open();
        w->txtName->setText(QString::fromUtf8(c.name));
        w->txtURL->setText(QString::fromUtf8(c.url));
        if (c.picture)
            w->pThumb = picture(40, 20);
        w->cmdOK->click();
        QStringList expected;
        for (const QString& key : c.messages)
            expected << modLanguages::getCaption(key);
        EXPECT_EQ(seams->messages, expected);
        EXPECT_TRUE(pngFiles().isEmpty());
        EXPECT_EQ(siteList(), QStringLiteral("<none>"));
        // The window stays with its input.
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->txtName->text(), QString::fromUtf8(c.name));
    }
}

TEST_F(AddSite, OkSavesThePictureAddsTheSiteAndCloses)
{
    setPref(QStringLiteral("DefaultSiteList"), QStringLiteral("None"));
    frmAdd* w = open();
    w->txtName->setText(QStringLiteral("Kids"));
    w->txtURL->setText(QStringLiteral("http://kids.test/"));
    w->chkAllow->setChecked(false);
    w->chkParentDir->setChecked(false);
    w->chkPopups->setChecked(true);
    w->pThumb = picture(50, 50);
    w->cmdOK->click();
    EXPECT_TRUE(seams->messages.isEmpty());

    const QStringList files = pngFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("httpkidstest")));
    const QString path = dataFolder() + u'/' + files[0];
    // The 50 x 50 picture is stored at 200 x 200.
    EXPECT_EQ(QImage(path).size(), QSize(200, 200));
    // Name, address, five True/False flags, the "saved," picture field and a final True, closed by
    // "*^*".
    EXPECT_EQ(siteList(), QStringLiteral("Kids|http://kids.test/|True|False|True|True|True|saved,") + path
                              + QStringLiteral("|True*^*"));
    // OK also loads the new site into modKidBrowser::aClsWebsites.
    ASSERT_EQ(modKidBrowser::aClsWebsites.size(), 1u);
    ASSERT_TRUE(modKidBrowser::aClsWebsites[0]);
    EXPECT_EQ(modKidBrowser::aClsWebsites[0]->Name, QStringLiteral("Kids"));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(frmAdd::existing(), nullptr);
}

// A stored list whose last entry lost its end: the new site is an entry of its own after it, and
// the damaged entry is closed and otherwise left as it was.
TEST_F(AddSite, OkAddsAWholeEntryAfterADamagedLastEntry)
{
    const QString kept = QStringLiteral("Kept|http://kept.test/|True|True|True|True|True|Local,Crayola|False*^*");
    // A whole nine-field entry that lacks its closing "*^*".
    const QString nine = QStringLiteral("Tail|http://tail.test/|True|True|True|True|True|Local,Disney|True");
    const struct {
        QString tail;
        QString closing;
        QStringList sites;   // the names loaded, slot by slot; empty: a damaged entry
    } cases[] = {
        {QStringLiteral("Broken|http://broken.test/"), QStringLiteral("*^*"), {"Kept", "", "New site"}},
        {nine, QStringLiteral("*^*"), {"Kept", "Tail", "New site"}},
        {nine + QStringLiteral("*^"), QStringLiteral("*"), {"Kept", "Tail", "New site"}},
        // Ends in "*^*", yet read from the left it leaves "^*" unclosed.
        {QStringLiteral("Broken|http://broken.test/*^*^*"), QStringLiteral("*^*"), {"Kept", "", "", "New site"}},
    };
    // For each tail, OK must first add `closing` to end the last entry, then add the new site as
    // an entry of its own.
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.tail));
        setPref(QStringLiteral("DefaultSiteList"), kept + c.tail);
        frmAdd* w = open();
        w->txtName->setText(QStringLiteral("New site"));
        w->txtURL->setText(QStringLiteral("http://new.test/"));
        w->pThumb = picture(50, 50);
        w->cmdOK->click();
        EXPECT_TRUE(seams->messages.isEmpty()) << qPrintable(seams->messages.join(u';'));
        EXPECT_EQ(frmAdd::existing(), nullptr);

        const QString stored = siteList();
        // The stored text keeps the old list unchanged up to the added closing.
        ASSERT_TRUE(stored.startsWith(kept + c.tail + c.closing)) << qPrintable(stored);
        const qsizetype before = kept.size() + c.tail.size() + c.closing.size();
        // What follows splits into the new entry and an empty rest, so the new entry ends with
        // "*^*".
        const QStringList added = stored.mid(before).split(QStringLiteral("*^*"));
        ASSERT_EQ(added.size(), 2) << qPrintable(stored);
        EXPECT_EQ(added[1], QString());
        const QStringList fields = added[0].split(u'|');
        ASSERT_EQ(fields.size(), 9) << qPrintable(added[0]);
        EXPECT_EQ(fields[0], QStringLiteral("New site"));
        EXPECT_EQ(fields[1], QStringLiteral("http://new.test/"));

        // The list as loaded again after OK.
        QStringList loaded;
        for (const auto& site : modKidBrowser::aClsWebsites)
            loaded << (site ? site->Name : QString());
        EXPECT_EQ(loaded, c.sites);
        ASSERT_FALSE(modKidBrowser::aClsWebsites.empty());
        const auto& last = modKidBrowser::aClsWebsites.back();
        ASSERT_TRUE(last);
        EXPECT_EQ(last->URL, QStringLiteral("http://new.test/"));
        EXPECT_EQ(last->Screenshot().size(), QSize(200, 200));
        // The closed window's deferred delete runs before the next case opens a fresh one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(AddSite, OkWorksInADataFolderWhosePathHoldsCommas)
{
    // Everything under a data home such as "/home/ann/Kids, shared": the store too.
    const QString home = dataHome() + QStringLiteral("/Kids, shared,2");
    QDir().mkpath(home);
    // With XDG_DATA_HOME here and the store opened afresh, the data folder (home + "/Wimblo") and
    // the store both lie under the commas.
    qputenv("XDG_DATA_HOME", home.toUtf8());
    openFreshStore();
    const QString folder = home + QStringLiteral("/Wimblo");
    setPref(QStringLiteral("DefaultSiteList"), QStringLiteral("None"));
    frmAdd* w = open();
    w->txtName->setText(QStringLiteral("Kids"));
    w->txtURL->setText(QStringLiteral("http://kids.test/"));
    w->pThumb = picture(50, 50);
    w->cmdOK->click();
    EXPECT_TRUE(seams->messages.isEmpty()) << qPrintable(seams->messages.join(u';'));

    const QStringList files = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString path = folder + u'/' + files[0];
    EXPECT_TRUE(siteList().startsWith(QStringLiteral("Kids|http://kids.test/|"))) << qPrintable(siteList());
    EXPECT_TRUE(siteList().contains(QStringLiteral("|saved,") + path + u'|')) << qPrintable(siteList());
    ASSERT_EQ(modKidBrowser::aClsWebsites.size(), 1u);
    ASSERT_TRUE(modKidBrowser::aClsWebsites[0]);
    // The loaded site gets the whole path with its commas, so the field is not split at the commas
    // inside the path.
    EXPECT_EQ(modKidBrowser::aClsWebsites[0]->ScreenShotLocalPath, path);
    EXPECT_EQ(modKidBrowser::aClsWebsites[0]->Screenshot().size(), QSize(200, 200));
    EXPECT_EQ(frmAdd::existing(), nullptr);
}

// A full disk is no fault of the picture: the parent is told that the site could not be added,
// not that the picture could not be opened.
TEST_F(AddSite, APictureThatCannotBeSavedIsReportedAsNotAddedAndAddsNothing)
{
    frmAdd* w = open();
    w->txtName->setText(QStringLiteral("Kids"));
    w->txtURL->setText(QStringLiteral("http://kids.test/"));
    w->pThumb = picture(50, 50);
    QDir().mkpath(dataFolder());

    // A full disk, in a child process: no file may grow (root ignores folder permissions).
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // process.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit none{0, 0};
        // A limit of zero: no file can take even one byte.
        setrlimit(RLIMIT_FSIZE, &none);
        w->cmdOK->click();
        // Only the site error is shown, no picture file exists, and the window stays open with its
        // picture.
        const bool ok = seams->messages == QStringList({modLanguages::getCaption(QStringLiteral("MSG_SITEADDERROR"))})
            && pngFiles().isEmpty() && w->isVisible() && !w->pThumb.isNull();
        if (!ok)
            fprintf(stderr, "messages: %s; files: %s\n", qPrintable(seams->messages.join(u';')),
                    qPrintable(pngFiles().join(u';')));
        // The result reaches the parent only through the exit status.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The parent's store holds no new list.
    EXPECT_EQ(siteList(), QStringLiteral("<none>"));
}

TEST_F(AddSite, AListThatCannotBeStoredLeavesNoPictureBehind)
{
    frmAdd* w = open();
    w->txtName->setText(QStringLiteral("Kids"));
    w->txtURL->setText(QStringLiteral("http://kids.test/"));
    w->pThumb = picture(50, 50);
    const QString store = modVaultmere::prefsPath;
    // A store path inside a folder that does not exist, so storing the list fails; the real path
    // is put back at once.
    modVaultmere::prefsPath = dataHome() + QStringLiteral("/gone/prefs.rsd");
    w->cmdOK->click();
    modVaultmere::prefsPath = store;
    EXPECT_EQ(seams->messages, QStringList({modLanguages::getCaption(QStringLiteral("MSG_SITEADDERROR"))}));
    // The picture written for the failed list has been removed.
    EXPECT_TRUE(pngFiles().isEmpty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->txtName->text(), QStringLiteral("Kids"));
}

// Another program holds the store for a moment while the parent adds a site for the current
// child: the site joins that child's list or, told, no list; never the built-in user's.
TEST_F(AddSite, ASiteAddedDuringABriefHoldJoinsTheCurrentUsersListOrNone)
{
    const QString annas = QStringLiteral("A|http://a.test/|True|False|False|False|False|Local,Disney|True*^*");
    setPref(QStringLiteral("currUser"), QStringLiteral("Anna"));
    setPref(QStringLiteral("AnnaSiteList"), annas);
    frmAdd* w = open();
    w->txtName->setText(QStringLiteral("Kids"));
    w->txtURL->setText(QStringLiteral("http://kids.test/"));
    w->pThumb = picture(50, 50);
    {
        // Another holder keeps the store busy for the given time while OK runs; hold.held() shows
        // that it really took it.
        BriefHold hold(modVaultmere::prefsPath, 800);
        ASSERT_TRUE(hold.held());
        w->cmdOK_Action();
    }
    // The built-in user's list stays untouched in every outcome.
    EXPECT_EQ(siteList(), QStringLiteral("<none>"));
    const QString stored = pref(QStringLiteral("AnnaSiteList"));
    // Either outcome passes: Anna's list unchanged with the error shown and no picture kept, or
    // the site appended to her list with no message.
    if (stored == annas) {
        EXPECT_EQ(seams->messages, QStringList{modLanguages::getCaption(QStringLiteral("MSG_SITEADDERROR"))});
        EXPECT_TRUE(pngFiles().isEmpty());
    } else {
        EXPECT_TRUE(stored.startsWith(annas + QStringLiteral("Kids|http://kids.test/|")));
        EXPECT_TRUE(seams->messages.isEmpty());
    }
}

// The window opened while Anna was current; another copy makes Ben current before OK: the site
// joins no list and the parent is told. The window then adds for Ben.
TEST_F(AddSite, ASiteAddedAfterAnotherCopyChoseAnotherUserJoinsNoList)
{
    const QString annas = QStringLiteral("A|http://a.test/|True|False|False|False|False|Local,Disney|True*^*");
    setPref(QStringLiteral("Users"), QStringLiteral("Anna|Ben|"));
    setPref(QStringLiteral("currUser"), QStringLiteral("Anna"));
    setPref(QStringLiteral("AnnaSiteList"), annas);
    frmAdd* w = open();
    w->txtName->setText(QStringLiteral("Kids"));
    w->txtURL->setText(QStringLiteral("http://kids.test/"));
    w->pThumb = picture(50, 50);
    // Another copy writes straight to the store and makes Ben the current user.
    ASSERT_TRUE(anotherCopyRuns(modVaultmere::prefsPath, QStringLiteral("UPDATE prefs SET Value='Ben' WHERE Name='currUser'")));

    // The window opened for Anna sees a different current user: it adds to no list and names the
    // new user in its message.
    w->cmdOK_Action();
    EXPECT_EQ(pref(QStringLiteral("AnnaSiteList")), annas);
    EXPECT_EQ(pref(QStringLiteral("BenSiteList")), QStringLiteral("<none>"));
    EXPECT_EQ(siteList(), QStringLiteral("<none>"));
    EXPECT_EQ(seams->messages,
              QStringList{modLanguages::getCaption(QStringLiteral("MSG_USERCHANGED")) + QStringLiteral(" Ben")});
    EXPECT_TRUE(pngFiles().isEmpty());
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->txtName->text(), QStringLiteral("Kids"));

    seams->messages.clear();
    // A second OK adds the site to Ben's list with no message.
    w->cmdOK_Action();
    EXPECT_TRUE(seams->messages.isEmpty());
    EXPECT_EQ(pref(QStringLiteral("AnnaSiteList")), annas);
    EXPECT_TRUE(pref(QStringLiteral("BenSiteList")).contains(QStringLiteral("Kids|http://kids.test/|")));
}
