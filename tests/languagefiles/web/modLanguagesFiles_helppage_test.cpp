// The built help page in the real viewer: its UTF-8 declaration is honoured and the
// contents links reach their sections, also for titles with blanks and quotes.
#include "localization/lang_Fixture.h"
#include "support/EngineWait.h"

#include <QCoreApplication>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace modLanguages;

namespace {

QVariant runJs(QWebEnginePage* page, const QString& script)
{
    // The callback is the script's last value converted to QVariant; the wait blocks until it
    // arrives.
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    engineWaitFor([&] { return done; });
    return result;
}

class HelpPageRender : public LangFixture {};

TEST_F(HelpPageRender, Utf8AndAnchorsWorkInTheViewer)
{
    const QString tall = QStringLiteral("<div style='height:4000px'>x</div>");
    // The first title has a non-ASCII letter, and the second has quotes that would open a new
    // attribute if copied into an anchor unescaped.
    writeDataFile(QStringLiteral("Help.xml"),
                  file("1.00", group("de", "German - Deutsch",
                                     QStringLiteral("<APP_HELP_HTML><h1>Über uns</h1>") + tall
                                         + QStringLiteral("<h1>Tom's Regeln' data-x='1</h1>Ende</APP_HELP_HTML>\n"))));
    LoadHelp(QStringLiteral("German - Deutsch"));
    ASSERT_FALSE(strHelpFile.isEmpty());
    // The page is written as UTF-8 bytes, so the characterSet check shows its declaration is read.
    const QString path = writeDataFile(QStringLiteral("temphelp.html"), strHelpFile.toUtf8());

    QWebEngineView view;
    view.resize(600, 400);
    view.show();
    bool loaded = false;
    QObject::connect(view.page(), &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
    view.load(QUrl::fromLocalFile(path));
    ASSERT_TRUE(engineWaitFor([&] { return loaded; }));

    EXPECT_EQ(runJs(view.page(), QStringLiteral("document.characterSet")).toString(), QStringLiteral("UTF-8"));
    // Index 1, not 0: the built page puts another h1 ahead of the first section.
    EXPECT_EQ(runJs(view.page(), QStringLiteral("document.querySelectorAll('h1')[1].textContent")).toString(),
              QStringLiteral("Über uns"));
    // One contents link for each of the two sections.
    EXPECT_EQ(runJs(view.page(), QStringLiteral("document.querySelectorAll('a[href]').length")).toInt(), 2);

    EXPECT_EQ(runJs(view.page(), QStringLiteral("document.querySelectorAll('[data-x]').length")).toInt(), 0)
        << "a quote in a title never adds an attribute";

    // The second link targets the title with quotes, so reaching it shows that anchor's name still
    // matches.
    runJs(view.page(), QStringLiteral("document.querySelectorAll('a[href]')[1].click()"));
    EXPECT_TRUE(engineWaitFor([&] { return runJs(view.page(), QStringLiteral("window.scrollY")).toDouble() > 3000; }))
        << "the link to the second section scrolls to its anchor";
}

} // namespace
