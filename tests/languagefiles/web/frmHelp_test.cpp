// The help window in the real viewer: where its page comes from (packaged program file, the
// built-in English help, a downloaded help file offered first), the page file's life, and a
// page that runs no script and loads nothing from the web while its contents links work.
#include "kidmode/web/kidwin_WebFixture.h"
#include "languagefiles/langsvc_Fixture.h"

#include "languagefiles/frmHelp.h"
#include "platform/HTMLViewer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWebEngineScript>

using namespace modLanguages;

namespace {

// The display name used both as a group's name in the written language files and as the selected
// language in strLang, so the help lookup can find that group.
const QString kGerman = QStringLiteral("German - Deutsch");

// Before the first viewer of this program starts, every host name is sent to the local server,
// so that nothing a page asks for can reach the network.
class LocalProxyEnvironment : public ::testing::Environment {
public:
    // kidwinServer() is called here, before any test runs, so the host redirection is in place
    // before the first viewer exists; the fixture's service() returns this same server.
    void SetUp() override { kidwinServer(); }
};
// gtest runs a registered environment's SetUp once before the first test and takes ownership of
// the object, so the pointer is kept only to run the registration at start-up.
[[maybe_unused]] ::testing::Environment* const kLocalProxy = ::testing::AddGlobalTestEnvironment(new LocalProxyEnvironment);

class HelpWindow : public LangServiceFixture {
protected:
    LocalHttpServer& service() override { return kidwinServer(); }

    // Closing the window and flushing deferred deletes makes the next test's frmHelp::instance()
    // build a fresh window, and the page file is removed on closing; clearing aLangData keeps one
    // test's loaded captions out of the next.
    void TearDown() override
    {
        if (frmHelp* w = frmHelp::existing())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        aLangData.clear();
        LangServiceFixture::TearDown();
    }

    static QString html(frmHelp* w)
    {
        // toHtml answers asynchronously, so the callback holds its own shared copies; if the wait
        // times out an empty string comes back, which shows() treats as not yet containing the
        // text.
        auto result = std::make_shared<QString>();
        auto done = std::make_shared<bool>(false);
        w->HTMLViewer1->page()->toHtml([result, done](const QString& h) {
            *result = h;
            *done = true;
        });
        kidwinWaitFor([&] { return *done; });
        return *result;
    }
    // Waits until the shown page holds text.
    static bool shows(frmHelp* w, const QString& text)
    {
        // Each poll fetches the HTML again, because the page loads asynchronously after
        // frmHelp::instance() returns.
        return kidwinWaitFor([&] { return html(w).contains(text); });
    }
    // Runs script in the program's own script world, which the page's setting does not switch off.
    static QVariant runOwnScript(frmHelp* w, const QString& script)
    {
        auto result = std::make_shared<QVariant>();
        auto done = std::make_shared<bool>(false);
        // The application world shares the page's DOM but not its scripts, so DOM checks here
        // still work while the page's own scripts are off.
        w->HTMLViewer1->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [result, done](const QVariant& v) {
            *result = v;
            *done = true;
        });
        kidwinWaitFor([&] { return *done; });
        return *result;
    }
    static QString helpItem(const QString& html)
    {
        // The trailing newline ends the item line, as in the other items these tests write.
        return QStringLiteral("<APP_HELP_HTML>") + html + QStringLiteral("</APP_HELP_HTML>\n");
    }
    // The page file the window writes and loads; the first test expects the viewer's URL to be
    // exactly this file.
    QString tempPage() const { return dataPath("temphelp.html"); }
};

TEST_F(HelpWindow, PackagedHelpItemShowsWithoutOfferScriptsOrWebLoads)
{
    // The script would leave a mark in the DOM and the title, the image points at a web host, and
    // the tall block pushes the second heading far down for the link check.
    const QString help = QStringLiteral(
        "<h1>Start</h1>Hallo Hilfe<script>document.body.setAttribute('data-ran', '1'); document.title = 'ran';</script>"
        "<img src='http://pictures.test/help.png'><div style='height:4000px'>x</div><h1>Ende</h1>Schluss");
    // The German group carries both the caption and the help item, so the help comes from the
    // packaged file and no download is offered or saved.
    writeResource(QStringLiteral("Localization.txt"),
                  file(QStringLiteral("1.00"),
                       group("en", QStringLiteral("English - English"), helpItem(QStringLiteral("English help")))
                           + group("de", kGerman, QStringLiteral("<FRMHELP_CAPTION>Hilfe</FRMHELP_CAPTION>\n") + helpItem(help))));
    writeResource(QStringLiteral("LocalizationGlobal.txt"), file(QStringLiteral("1.00"), group("de", kGerman, "")));
    createLanguageFiles();
    LoadLang(kGerman);
    strLang = kGerman;

    frmHelp* w = frmHelp::instance();
    ASSERT_TRUE(shows(w, QStringLiteral("Hallo Hilfe")));
    // No message means no download offer was shown.
    EXPECT_TRUE(seams().messages.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dataPath("Help.xml")));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Hilfe"));
    EXPECT_EQ(w->HTMLViewer1->url(), QUrl::fromLocalFile(tempPage()));

    // The page's script, had it run, would have set this attribute on the shared DOM.
    EXPECT_FALSE(runOwnScript(w, QStringLiteral("document.body.hasAttribute('data-ran')")).toBool())
        << "the help page's script ran";
    EXPECT_NE(w->HTMLViewer1->title(), QStringLiteral("ran"));
    // Waiting gives the picture time to be requested, so an empty request log afterwards means
    // something.
    kidwinSettle(500);
    EXPECT_TRUE(service().requestsFor("pictures.test").isEmpty()) << "the help page loaded a picture from the web";

    // The contents links reach their sections.
    runOwnScript(w, QStringLiteral("document.querySelectorAll('a[href]')[1].click()"));
    EXPECT_TRUE(kidwinWaitFor([&] { return runOwnScript(w, QStringLiteral("window.scrollY")).toDouble() > 3000; }));
}

TEST_F(HelpWindow, BuiltInEnglishHelpKeepsTheDesignedTitle)
{
    writeResource(QStringLiteral("HelpEN.txt"),
                  file(QStringLiteral("1.00"), group("en", QStringLiteral("English - English"), helpItem(QStringLiteral("<h1>Begin</h1>English help text")))));
    // A German caption is loaded on purpose, to show the English help keeps "Help" as its title
    // instead of taking it.
    aLangData = QStringList{QStringLiteral("<FRMHELP_CAPTION>Hilfe</FRMHELP_CAPTION>")};
    // The mixed letter case still selects the English help.
    strLang = QStringLiteral("english - ENGLISH");

    frmHelp* w = frmHelp::instance();
    ASSERT_TRUE(shows(w, QStringLiteral("English help text")));
    EXPECT_TRUE(seams().messages.isEmpty());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Help"));
    // No request at all: built-in English help needs no download.
    EXPECT_TRUE(service().requests().isEmpty());
}

TEST_F(HelpWindow, DownloadIsOfferedOnceAndItsPageFileGoesWithTheWindow)
{
    serveDocuments([](const QString& doc) {
        // Only document 109 exists; it carries German help at version 1.02, and every other
        // document gets 404.
        return doc == QLatin1String("109")
            ? reply(file(QStringLiteral("1.02"), group("de", kGerman, helpItem(QStringLiteral("<h1>Los</h1>Deutsche Hilfe")))))
            : reply("no", 404);
    });
    strLang = kGerman;
    const QString offer = QStringLiteral("Please wait while the help file is downloaded.  You will only have to do this once.");

    // Declining the offer leaves no request, no page file and an empty viewer, yet the window is
    // still made with its default title.
    seams().nextAnswer = platform::MsgResult::Cancel;
    QPointer<frmHelp> w = frmHelp::instance();
    EXPECT_EQ(seams().messages, QStringList{offer});
    EXPECT_TRUE(service().requests().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tempPage()));
    EXPECT_TRUE(w->HTMLViewer1->url().isEmpty());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Help"));
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    // Closing the window stores its size state in the preferences.
    EXPECT_EQ(modVaultmere::getPrefsData(QStringLiteral("WimbloFRMHELPmax"), QString()), QStringLiteral("False"));
    EXPECT_FALSE(modVaultmere::getPrefsData(QStringLiteral("WimbloFRMHELPwidth"), QString()).isEmpty());

    seams().messages.clear();
    // A declined offer is made again on the next opening; accepting it fetches document 109.
    seams().nextAnswer = platform::MsgResult::Ok;
    w = frmHelp::instance();
    EXPECT_EQ(seams().messages, QStringList{offer});
    EXPECT_EQ(requestPaths(), QStringList{QStringLiteral("/view.asp?doc_id=109&version=1")});
    ASSERT_TRUE(shows(w, QStringLiteral("Deutsche Hilfe")));
    // The download is saved as Help.xml and the page is written from it.
    EXPECT_TRUE(QFileInfo::exists(dataPath("Help.xml")));
    EXPECT_TRUE(QFileInfo::exists(tempPage()));

    // While the window is open, instance() returns it again without a second offer or request.
    EXPECT_EQ(frmHelp::instance(), w.data());
    EXPECT_EQ(seams().messages.size(), 1) << "no second offer while the window is open";
    EXPECT_EQ(service().requests().size(), 1);

    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The page file goes with the window, while the downloaded Help.xml stays.
    EXPECT_FALSE(QFileInfo::exists(tempPage()));
    EXPECT_TRUE(QFileInfo::exists(dataPath("Help.xml")));
}

} // namespace

// The help page's file is the program's own: a link planted at its name is replaced, and the
// user's file it pointed at stays as it was.
TEST_F(HelpWindow, ALinkAtTheHelpPageFileIsReplacedNotWrittenThrough)
{
    writeResource(QStringLiteral("HelpEN.txt"),
                  file(QStringLiteral("1.00"), group("en", QStringLiteral("English - English"), helpItem(QStringLiteral("<h1>Begin</h1>English help text")))));
    strLang = QStringLiteral("English - English");
    // A file outside the data folder, standing for one the user owns.
    const QString letter = dataHome() + QStringLiteral("/letter.txt");
    {
        QFile f(letter);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("dear diary");
    }
    // The folder must exist before a link can be planted inside it.
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    ASSERT_TRUE(QFile::link(letter, tempPage()));

    frmHelp* w = frmHelp::instance();
    ASSERT_TRUE(shows(w, QStringLiteral("English help text")));
    // The user's file is unchanged, so writing the page did not follow the link.
    EXPECT_EQ(readBytes(letter), QByteArray("dear diary"));
    EXPECT_FALSE(QFileInfo(tempPage()).isSymLink());
}
