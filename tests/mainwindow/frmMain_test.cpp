// The main window's routines that need no window: appending a site to the stored list, the
// search address and the window title.
#include "support/TempDataHome.h"

#include "kidmode/modKidBrowser.h"
#include "localization/modLanguages.h"
#include "mainwindow/frmMain.h"
#include "sites/frmAdd.h"
#include "kidmode/modDefaults.h"
#include "foundation/modTessaro.h"
#include "foundation/modVaultmere.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// The test picture path, stored as "saved," plus the path in field 7 of an entry.
const QString kPic = QStringLiteral("/data/Wimblo/kidsite.png");

} // namespace

// Gives each test a fresh data home, initialized messages, a new preferences database and the
// default site list. TearDown clears the globals that captionText and AddWebsite read, so no
// values leak between tests.
class MainwinStore : public TempDataHome {
protected:
    void SetUp() override
    {
        TempDataHome::SetUp();
        modDoTessaro::doTessaro();
        modLanguages::aLangData.clear();
        modLanguages::rbCaptionLocal.clear();
        modLanguages::initMessages();
        modVaultmere::setPrefsPath();
        modVaultmere::createDatabase();
        // AddWebsite uses this text as the base list when none is stored, which is why the
        // expected value below starts with defaultWebsites().
        modDefaults::strDefaultWebsites = modDefaults::defaultWebsites();
    }

    void TearDown() override
    {
        modDefaults::strDefaultWebsites.clear();
        modTessaro::rbCustID = 0;
        modLanguages::rbCaptionLocal.clear();
        TempDataHome::TearDown();
    }

    static QString pref(const QString& key) { return modVaultmere::getPrefsData(key, QStringLiteral("<none>")); }
    static void setPref(const QString& key, const QString& value) { modVaultmere::savePrefsData(key, value); }

    static bool add(const QString& name = QStringLiteral("Kid Site"), const QString& url = QStringLiteral("http://kid.test/"))
    {
        return frmMain::AddWebsite(name, url, kPic, true, false, true, false, false, true);
    }
};

// With no currUser and no DefaultSiteList stored, the new entry is appended to the default list.
TEST_F(MainwinStore, AppendsToTheDefaultListWhenNoneIsStored)
{
    ASSERT_TRUE(add());
    EXPECT_EQ(pref(QStringLiteral("DefaultSiteList")),
              modDefaults::defaultWebsites()
                  + QStringLiteral("Kid Site|http://kid.test/|True|False|False|True|False|saved,") + kPic
                  + QStringLiteral("|True*^*"));

    // Appended, never merged: the same site twice gives two equal entries.
    ASSERT_TRUE(add());
    const QStringList entries = pref(QStringLiteral("DefaultSiteList")).split(QStringLiteral("*^*"), Qt::SkipEmptyParts);
    // The default list holds 13 entries, so the two additions sit at indexes 13 and 14.
    ASSERT_EQ(entries.size(), 15);
    EXPECT_EQ(entries.at(13), entries.at(14));
}

TEST_F(MainwinStore, NoneOrEmptyListHoldsTheNewEntryAlone)
{
    // "None" in any letter case, or an empty value, counts as no list. The entry then stands
    // alone, with exactly one "*^*" terminator.
    for (const char* stored : {"None", "none", "NONE", ""}) {
        SCOPED_TRACE(stored);
        setPref(QStringLiteral("DefaultSiteList"), QString::fromLatin1(stored));
        ASSERT_TRUE(add());
        EXPECT_TRUE(pref(QStringLiteral("DefaultSiteList")).startsWith(QStringLiteral("Kid Site|")));
        EXPECT_EQ(pref(QStringLiteral("DefaultSiteList")).count(QStringLiteral("*^*")), 1);
    }
}

// Each row sets one switch at a time, which pins every argument to its own field. The last row
// checks that all of them can be true together.
TEST_F(MainwinStore, SwitchesLandInTheStoredFieldOrder)
{
    // Arguments: sameDir, parentDirs, subDirs, subDomains, parallelDirs, popups.
    // Fields 2..6: same, parent, parallel, sub directories, sub-domains; field 8: pop-ups.
    const struct {
        bool a[6];
        const char* fields;
    } rows[] = {
        {{false, false, false, false, true, false}, "False|False|True|False|False|False"},
        {{false, false, true, false, false, false}, "False|False|False|True|False|False"},
        {{true, false, false, false, false, false}, "True|False|False|False|False|False"},
        {{false, true, false, false, false, false}, "False|True|False|False|False|False"},
        {{false, false, false, true, false, false}, "False|False|False|False|True|False"},
        {{false, false, false, false, false, true}, "False|False|False|False|False|True"},
        {{true, true, true, true, true, true}, "True|True|True|True|True|True"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.fields);
        setPref(QStringLiteral("DefaultSiteList"), QStringLiteral("None"));
        ASSERT_TRUE(frmMain::AddWebsite(QStringLiteral("N"), QStringLiteral("http://n.test/"), kPic, r.a[0], r.a[1], r.a[2],
                                        r.a[3], r.a[4], r.a[5]));
        // chopped(3) drops the trailing "*^*" so the last field splits cleanly into the ninth
        // element.
        const QStringList f = pref(QStringLiteral("DefaultSiteList")).chopped(3).split(QLatin1Char('|'));
        ASSERT_EQ(f.size(), 9);
        // For example, in the first row parallelDirs (a[4]) is true, and it shows up in field 4:
        // "False|False|True|False|False|False".
        EXPECT_EQ(QStringList({f[2], f[3], f[4], f[5], f[6], f[8]}).join(QLatin1Char('|')), QLatin1String(r.fields));
        EXPECT_TRUE(pref(QStringLiteral("DefaultSiteList")).endsWith(QLatin1String(r.a[5] ? "|True*^*" : "|False*^*")));
    }
}

// With currUser "Anna", the list key becomes "AnnaSiteList" and DefaultSiteList stays unset.
TEST_F(MainwinStore, WritesUnderTheCurrentUserAndReadsBackAsOneSite)
{
    setPref(QStringLiteral("currUser"), QStringLiteral("Anna"));
    setPref(QStringLiteral("AnnaSiteList"), QStringLiteral("None"));
    const QString pic = dataFolder() + QStringLiteral("/kid.png");
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(pic));
    ASSERT_TRUE(frmMain::AddWebsite(QStringLiteral("Odd|Name*^*x"), QStringLiteral("http://kid.test/a|b*^*c.html"), pic,
                                    true, true, true, true, true, false));
    EXPECT_EQ(pref(QStringLiteral("DefaultSiteList")), QStringLiteral("<none>"));

    // The list's delimiters are taken out, so the entry reads back as the one site it was.
    const QString stored = pref(QStringLiteral("AnnaSiteList"));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("OddNamex|http://kid.test/abc.html|"))) << qPrintable(stored);
    // LoadPages reads the stored list back. It must yield exactly one site, with popups false as
    // passed.
    modKidBrowser::LoadPages();
    ASSERT_EQ(modKidBrowser::aClsWebsites.size(), 1u);
    ASSERT_TRUE(modKidBrowser::aClsWebsites[0]);
    EXPECT_EQ(modKidBrowser::aClsWebsites[0]->Name, QStringLiteral("OddNamex"));
    EXPECT_EQ(modKidBrowser::aClsWebsites[0]->URL, QStringLiteral("http://kid.test/abc.html"));
    EXPECT_FALSE(modKidBrowser::aClsWebsites[0]->AllowPopups);
    modKidBrowser::aClsWebsites.clear();
}

// Delimiters are removed until none is left. In "Fun*^|*Site", taking out '|' forms "Fun*^*Site",
// which must then become "FunSite". "*^|*" ends as an empty name. "A**^^||**B" loses only "||",
// because "A**^^**B" contains no delimiter.
TEST_F(MainwinStore, DelimitersFormedByRemovalNeverReachTheList)
{
    const struct {
        const char* name;
        const char* url;
        const char* storedName;
        const char* storedUrl;
    } rows[] = {
        {"Fun*^|*Site", "http://fun.test/a*^|*b", "FunSite", "http://fun.test/ab"},
        {"Fun|*^*|Site", "http://fun.test/|*^*|x", "FunSite", "http://fun.test/x"},
        {"*^|*", "http://only.test/", "", "http://only.test/"},
        {"A**^^||**B", "http://ok.test/", "A**^^**B", "http://ok.test/"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        setPref(QStringLiteral("DefaultSiteList"), QStringLiteral("Keep|http://keep.test/|True|True|True|True|True|saved,")
                                                      + kPic + QStringLiteral("|True*^*"));
        ASSERT_TRUE(frmMain::AddWebsite(QLatin1String(r.name), QLatin1String(r.url), kPic, true, true, true, true,
                                        true, true));
        const QString stored = pref(QStringLiteral("DefaultSiteList"));
        const QStringList entries = stored.split(QStringLiteral("*^*"));
        // The split gives three parts: the kept entry, the new entry, and the empty text after the
        // final terminator.
        ASSERT_EQ(entries.size(), 3) << qPrintable(stored);   // two entries and the empty tail
        EXPECT_TRUE(entries[0].startsWith(QStringLiteral("Keep|http://keep.test/|")));
        const QStringList f = entries[1].split(QLatin1Char('|'));
        ASSERT_EQ(f.size(), 9) << qPrintable(entries[1]);
        EXPECT_EQ(f[0], QLatin1String(r.storedName));
        EXPECT_EQ(f[1], QLatin1String(r.storedUrl));
        EXPECT_EQ(f[7], QStringLiteral("saved,") + kPic);
    }
}

// A picture path holding '|' or "*^*" makes AddWebsite return false and leaves the stored "None"
// as it was. Names and URLs, by contrast, have their delimiters stripped.
TEST_F(MainwinStore, PicturePathThatWouldNotReadBackIsRefused)
{
    setPref(QStringLiteral("DefaultSiteList"), QStringLiteral("None"));
    for (const char* path : {"/data/a|b.png", "/data/a*^*b.png"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(frmMain::AddWebsite(QStringLiteral("Kid Site"), QStringLiteral("http://kid.test/"),
                                         QLatin1String(path), true, false, true, false, false, true));
        EXPECT_EQ(pref(QStringLiteral("DefaultSiteList")), QStringLiteral("None"));
    }
}

// Commas in the folder and file name survive, even though field 7 begins "saved,". The full path
// reads back as ScreenShotLocalPath.
TEST_F(MainwinStore, PicturePathWithCommasIsAddedAndReadsBack)
{
    const QString folder = dataHome() + QStringLiteral("/Kids, shared/Wimblo");
    QDir().mkpath(folder);
    const QString pic = folder + QStringLiteral("/site,1.png");
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(pic));
    setPref(QStringLiteral("DefaultSiteList"), QStringLiteral("None"));
    ASSERT_TRUE(frmMain::AddWebsite(QStringLiteral("Kid Site"), QStringLiteral("http://kid.test/"), pic, true, false,
                                    true, false, false, true));
    modKidBrowser::LoadPages();
    ASSERT_EQ(modKidBrowser::aClsWebsites.size(), 1u);
    ASSERT_TRUE(modKidBrowser::aClsWebsites[0]);
    EXPECT_EQ(modKidBrowser::aClsWebsites[0]->ScreenShotLocalPath, pic);
    modKidBrowser::aClsWebsites.clear();
}

// With no frmAdd open, KillFrmAdd creates none. With one open, it hides the window and existing()
// becomes null. After deferred deletes run, the QPointer is null too.
TEST_F(MainwinStore, KillFrmAddClosesOnlyAnExistingWindow)
{
    auto addWindows = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += qobject_cast<frmAdd*>(w) != nullptr;
        return n;
    };
    ASSERT_EQ(addWindows(), 0);
    frmMain::KillFrmAdd();
    EXPECT_EQ(addWindows(), 0);

    QPointer<frmAdd> w = frmAdd::instance();
    w->show();
    frmMain::KillFrmAdd();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(frmAdd::existing(), nullptr);   // closing ends the window
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    EXPECT_EQ(addWindows(), 0);
}

// Once the preferences file is removed, AddWebsite reports failure and does not create the file
// again.
TEST_F(MainwinStore, ReportsFailureWhenTheStoreCannotBeWritten)
{
    ASSERT_TRUE(QFile::remove(modVaultmere::prefsPath));
    EXPECT_FALSE(add());
    EXPECT_FALSE(QFile::exists(modVaultmere::prefsPath));
}

// No words gives the bare prefix, equal to defaultSearchAddress(). Words are percent-encoded as
// UTF-8: a space becomes %20, '&' becomes %26, '#' becomes %23, '/' becomes %2F and 'é' becomes
// %C3%A9. A stored txtSearch preference replaces the prefix.
TEST_F(MainwinStore, SearchAddressIsThePrefixWithTheWordsEncoded)
{
    const QString prefix = frmMain::searchAddress(QString());
    EXPECT_EQ(prefix, frmMain::defaultSearchAddress());
    EXPECT_TRUE(prefix.startsWith(QStringLiteral("http://")));
    EXPECT_TRUE(prefix.endsWith(QStringLiteral("/search?q=")));
    EXPECT_EQ(frmMain::searchAddress(QStringLiteral("a b&c#d/é")), prefix + QStringLiteral("a%20b%26c%23d%2F%C3%A9"));

    setPref(QStringLiteral("txtSearch"), QStringLiteral("http://find.test/s?q="));
    EXPECT_EQ(frmMain::searchAddress(QStringLiteral("owls")), QStringLiteral("http://find.test/s?q=owls"));
}

// The title has the form "<program> | User: <user>", with "Default" when no currUser is stored.
// rbCaptionLocal replaces the program part only when rbCustID is 6 and rbCaptionLocal is not
// empty.
TEST_F(MainwinStore, TitleNamesTheProgramAndTheCurrentUser)
{
    EXPECT_EQ(frmMain::captionText(), QStringLiteral("Wimblo - Child Web Browser | User: Default"));
    setPref(QStringLiteral("currUser"), QStringLiteral("Anna"));
    EXPECT_EQ(frmMain::captionText(), QStringLiteral("Wimblo - Child Web Browser | User: Anna"));

    // The translated program name only for customer 6, and only when there is one.
    modLanguages::rbCaptionLocal = QStringLiteral("Wimblo Kinder");
    EXPECT_TRUE(frmMain::captionText().startsWith(QStringLiteral("Wimblo - Child Web Browser | ")));
    modTessaro::rbCustID = 6;
    EXPECT_TRUE(frmMain::captionText().startsWith(QStringLiteral("Wimblo Kinder | ")));
    modLanguages::rbCaptionLocal.clear();
    EXPECT_TRUE(frmMain::captionText().startsWith(QStringLiteral("Wimblo - Child Web Browser | ")));
}
