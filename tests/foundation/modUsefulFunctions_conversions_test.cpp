// Text conversions, identity values and the data folder.
#include "support/TempDataHome.h"

#include "foundation/modTessaro.h"
#include "foundation/modUsefulFunctions.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <climits>

using namespace modUsefulFunctions;

// Reading stops at the first character that is not a digit, so "12px" gives 12 and "2.9" gives 2.
// Text that does not begin with a sign or a digit gives 0, including " 5" and ".5".
TEST(Conversions, cInt)
{
    const struct {
        const char* in;
        int out;
    } cases[] = {
        {"30", 30}, {"12px", 12}, {"2.9", 2}, {"-5", -5}, {"-2.9", -2}, {"+7", 7}, {"", 0},
        {"abc", 0}, {"px12", 0}, {"-", 0}, {".5", 0}, {" 5", 0}, {"0", 0}, {"007", 7},
        {"2147483647", INT_MAX}, {"2147483648", INT_MAX}, {"99999999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN}, {"-2147483649", INT_MIN}, {"-99999999999999999999999", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cInt(QString::fromUtf8(c.in)), c.out) << '"' << c.in << '"';
    // A run of a hundred thousand nines still clamps to INT_MAX.
    EXPECT_EQ(cInt(QString(100000, u'9')), INT_MAX);
    EXPECT_EQ(cInt(QStringLiteral("٣")), 0); // only ASCII digits make a number
}

TEST(Conversions, cBool)
{
    // Only "true" in any letter case, "1" and "-1" count as true. Nothing is trimmed, so " True"
    // and "True " are false.
    for (const char* t : {"True", "true", "TRUE", "tRuE", "1", "-1"})
        EXPECT_TRUE(cBool(QString::fromUtf8(t))) << t;
    for (const char* f : {"", "False", "0", "yes", " True", "True ", "1.0", "+1", "truee", "-"})
        EXPECT_FALSE(cBool(QString::fromUtf8(f))) << '"' << f << '"';
}

TEST(Conversions, LcaseAndSqlDateTime)
{
    // Letters outside ASCII are lowered too.
    EXPECT_EQ(lcase("HTTP://WWW.Example.COM/ÄÖ"), "http://www.example.com/äö");
    // Each field is padded to two digits, so 9:05:01 becomes "09:05:01".
    EXPECT_EQ(sqlDateTime(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 1))), "2024-03-07 09:05:01");
    // Now() changes from run to run, so only the shape of its text is checked.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(sqlDateTime(Now())).hasMatch());
}

TEST(Identity, StartupValues)
{
    // Both initializers run before any of the rb values below are read.
    modDoTessaro::doTessaro();
    modProgramSpecific::doInitProgram();
    using namespace modTessaro;
    EXPECT_EQ(rbProgName, "Wimblo");
    EXPECT_EQ(rbCompany, "Harrow Lane Studio");
    EXPECT_FALSE(rbWebsiteCaption.isEmpty());
    EXPECT_FALSE(rbWebsiteCaption.contains("/"));
    // The address is the caption with the scheme put in front, which is why the caption must hold
    // no slash.
    EXPECT_EQ(rbWebsiteURL, "http://" + rbWebsiteCaption);
    EXPECT_EQ(rbProgramTitle, "Wimblo - Child Web Browser");
    EXPECT_EQ(rbProgNumber, 32);
    EXPECT_FALSE(rbBanner);
    EXPECT_EQ(rbCustID, 8286);
    EXPECT_EQ(rbSaleID, 1818);
    EXPECT_TRUE(rbSecondaryWebsites.isEmpty());
    EXPECT_TRUE(rbSecondaryURLs.isEmpty());
    EXPECT_TRUE(rbAWebCaptions.isEmpty());
    EXPECT_FALSE(modProgramSpecific::rbStealth);
    EXPECT_EQ(modProgramSpecific::rbLanguageID, 108);
    EXPECT_EQ(modProgramSpecific::rbLanguageHelpID, 109);
}

class DataFolder : public TempDataHome {};

TEST_F(DataFolder, IsTheProgramNameInTheApplicationDataFolderCreatedOnDemand)
{
    modDoTessaro::doTessaro();
    EXPECT_EQ(getApplicationData(), dataHome());
    EXPECT_EQ(getPreferences(), getApplicationData());
    // The program folder does not exist until the first getProgramFolder call creates it. A second
    // call returns the same path.
    EXPECT_FALSE(QFileInfo::exists(dataFolder()));
    const QString first = getProgramFolder();
    EXPECT_EQ(first, dataFolder());
    EXPECT_TRUE(QFileInfo(first).isDir());
    EXPECT_EQ(getProgramFolder(), first);
}

TEST_F(DataFolder, NotCreatableStillGivesItsPath)
{
    modDoTessaro::doTessaro();
    // A plain file stands where the folder should be.
    QDir().mkpath(dataHome());
    QFile f(dataFolder());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(getProgramFolder(), dataFolder());
}

TEST(Conversions, isNumericTextAndArrowStep)
{
    struct Row { const char* in; bool numeric; };
    // A number may have one sign and one decimal point, with digits on at least one side of the
    // point. Blanks, exponents and hex are refused.
    const Row rows[] = {
        {"14", true}, {"-3", true}, {"+7", true}, {"1.5", true}, {".5", true}, {"2.", true},
        {"", false}, {" 14", false}, {"14 ", false}, {"1e3", false}, {"12px", false},
        {"-", false}, {".", false}, {"1.2.3", false}, {"0x10", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(modUsefulFunctions::isNumericText(QString::fromUtf8(r.in)), r.numeric) << '"' << r.in << '"';

    using modUsefulFunctions::arrowStep;
    EXPECT_EQ(arrowStep(QStringLiteral("30"), true), QStringLiteral("31"));
    EXPECT_EQ(arrowStep(QStringLiteral("30"), false), QStringLiteral("29"));
    // By default, stepping down stops at 1.
    for (const char* low : {"1", "0", "-5"})
        EXPECT_EQ(arrowStep(QString::fromUtf8(low), false), QStringLiteral("1")) << low;
    // Stepping up stops at INT_MAX instead of wrapping.
    EXPECT_EQ(arrowStep(QStringLiteral("2147483647"), true), QStringLiteral("2147483647"));
    // A third argument lowers the floor, so "0" steps down to "-1" and INT_MIN stays where it is.
    EXPECT_EQ(arrowStep(QStringLiteral("0"), false, INT_MIN), QStringLiteral("-1"));
    EXPECT_EQ(arrowStep(QStringLiteral("-2147483648"), false, INT_MIN), QStringLiteral("-2147483648"));
}
