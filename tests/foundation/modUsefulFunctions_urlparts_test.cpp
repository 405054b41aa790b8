// URL parts: plain text splitting, one table of addresses and their six parts.
#include "foundation/modUsefulFunctions.h"

#include <gtest/gtest.h>

using namespace modUsefulFunctions;

namespace {

// One table row, all UTF-8 text: an address, then the six texts the getURL functions must return
// for it, in the same order as the table's column comment.
struct UrlRow {
    const char* url;
    const char* base;
    const char* directory;
    const char* file;
    const char* domain;
    const char* subDomain;
    const char* extension;
};

// GoogleTest calls this to name a row in failure output; only the quoted address is printed, which
// is enough to find the row in the table.
void PrintTo(const UrlRow& r, std::ostream* os)
{
    *os << '"' << r.url << '"';
}

class UrlParts : public ::testing::TestWithParam<UrlRow> {};

// Each row checks all six functions with EXPECT_EQ rather than ASSERT_EQ, so one run reports every
// part that differs, not just the first.
TEST_P(UrlParts, SplitsAsTheRulesSay)
{
    const UrlRow& r = GetParam();
    // fromUtf8 is needed for the row with accented and Japanese characters; every expected text
    // goes through the same conversion, so both sides compare as the same Unicode.
    const QString url = QString::fromUtf8(r.url);
    EXPECT_EQ(getURLBase(url), QString::fromUtf8(r.base));
    EXPECT_EQ(getURLDirectory(url), QString::fromUtf8(r.directory));
    EXPECT_EQ(getURLFile(url), QString::fromUtf8(r.file));
    EXPECT_EQ(getURLDomain(url), QString::fromUtf8(r.domain));
    EXPECT_EQ(getURLSubDomain(url), QString::fromUtf8(r.subDomain));
    EXPECT_EQ(getURLExtension(url), QString::fromUtf8(r.extension));
}

const UrlRow kRows[] = {
    // address, base, directory, file, domain, sub-domain, extension
    {"http://www.example.com/a/b.html?x=1", "http://www.example.com", "/a/b.html?x=1", "/a/b.html?x=1", "example.com", "www", "html"},
    {"http://www.example.com", "http://www.example.com", "/", "", "example.com", "www", "com"},
    {"http://www.example.com/", "http://www.example.com", "/", "/", "example.com", "www", "directory"},
    {"http://www.example.com/a/b", "http://www.example.com", "/a/b", "/a/b", "example.com", "www", "com/a/b"},
    {"https://example.com:8080/path/", "https://example.com:8080", "/path/", "/path/", "example.com:8080", "www", "directory"},
    {"http://shop.example.com/a/b.html", "http://shop.example.com", "/a/b.html", "/a/b.html", "example.com", "shop", "html"},
    {"http://a.b.example.com/index.php#top", "http://a.b.example.com", "/index.php#top", "/index.php#top", "b.example.com", "a", "php"},
    {"http://example.com?x=1", "http://example.com?x=1", "/", "", "example.com?x=1", "www", "com"},
    {"www.example.com/a/b.html", "www.example.com", "/a/b.html", "/a/b.html", "example.com", "www", "html"},
    {"HTTP://WWW.Example.COM/Page.HTML", "HTTP://WWW.Example.COM", "/Page.HTML", "/Page.HTML", "Example.COM", "WWW", "html"},
    {"http://localhost/test", "http://localhost", "/test", "/test", "localhost", "localhost", "http://localhost/test"},
    {"file:///tmp/page.html", "file://", "/tmp/page.html", "/tmp/page.html", "", "", "html"},
    {"about:blank", "about:blank", "/", "", "about:blank", "about:blank", "about:blank"},
    {"", "", "/", "", "", "", ""},
    // A second "://" right after the host.
    {"http://example.com://b/c", "http://example.com", "://b/c", "://b/c", "example.com", "www", "com://b/c"},
    // No "://" and no "/": its own base and host.
    {"example", "example", "/", "", "example", "example", "example"},
    // A query, an "&" and a "." inside the query.
    {"http://youtube.com/watch?v=1.5", "http://youtube.com", "/watch?v=1.5", "/watch?v=1.5", "youtube.com", "www", "5"},
    {"http://x.org/a.cgi&b=c", "http://x.org", "/a.cgi&b=c", "/a.cgi&b=c", "x.org", "www", "cgi"},
    // Empty labels count.
    {"http://a..b/", "http://a..b", "/", "/", ".b", "a", "directory"},
    {"http://.com/", "http://.com", "/", "/", ".com", "www", "directory"},
    // Hostile and odd inputs still give texts.
    {"://abc", "abc", "abc", "abc", "abc", "abc", "://abc"},
    {"://", "", "://", "://", "", "", "directory"},
    {":///", "", ":///", ":///", "", "", "directory"},
    {"http://", "http://", "/", "", "", "", "directory"},
    {"http://ünïcödé.例え.jp/パス/ファイル.HTM", "http://ünïcödé.例え.jp", "/パス/ファイル.HTM", "/パス/ファイル.HTM", "例え.jp", "ünïcödé", "htm"},
    {"a/", "a", "/", "/", "a", "a", "directory"},
    {".", ".", "/", "", ".", "www", ""},
};

// Makes one test per row of kRows, so each address passes or fails on its own.
INSTANTIATE_TEST_SUITE_P(Table, UrlParts, ::testing::ValuesIn(kRows));

TEST(UrlPartsLong, VeryLongAddressIsSplitQuickly)
{
    // The host is 200000 'a' characters followed by ".example.com". The domain is still the last
    // two labels, and the sub-domain is the whole run of 'a' characters.
    const QString host = QString(200000, u'a') + ".example.com";
    const QString url = "http://" + host + "/" + QString(200000, u'b') + ".PNG";
    EXPECT_EQ(getURLBase(url), "http://" + host);
    EXPECT_EQ(getURLDomain(url), "example.com");
    EXPECT_EQ(getURLSubDomain(url), QString(200000, u'a'));
    EXPECT_EQ(getURLExtension(url), "png");
    // The file is "/" plus 200000 'b' characters plus ".PNG": 1 + 200000 + 4 = 200005 characters.
    EXPECT_EQ(getURLFile(url).size(), 200001 + 4);
    // Here the directory and the file are the same text, as in the table rows whose path has no
    // trailing "/".
    EXPECT_EQ(getURLDirectory(url), getURLFile(url));
}

} // namespace
