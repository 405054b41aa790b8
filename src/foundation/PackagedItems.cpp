/*
 * Gives each packaged item file a named accessor function. Picture accessors ask
 * Resources::pictureItem for an image file, passing a second mask file name where the picture has
 * one. Data accessors hand back the bytes that Resources::textItem gives for a file. Each call
 * goes back to Resources, and the accessors keep nothing between calls apart from the fixed tables
 * inside the two number lookups. PackagedItems::bkgPicNumber and thbkgPicNumber turn a stored
 * background number into the matching accessor, so callers holding a number need not switch over
 * twelve names.
 */
#include "foundation/PackagedItems.h"

#include "foundation/Resources.h"

// Kid Mode toolbar
QImage Arrow_10() { return Resources::pictureItem(QStringLiteral("Arrow_10.png"), QStringLiteral("Arrow_10Mask.png")); }
// Each toolbar picture passes its own mask file as the second name. The pairing exists only in
// these literal strings, so renaming a mask file means changing the name here as well.
QImage Arrow_8() { return Resources::pictureItem(QStringLiteral("Arrow_8.png"), QStringLiteral("Arrow_8Mask.png")); }
QImage House() { return Resources::pictureItem(QStringLiteral("House.png"), QStringLiteral("HouseMask.png")); }
QImage Delete_3() { return Resources::pictureItem(QStringLiteral("Delete_3.png"), QStringLiteral("Delete_3Mask.png")); }
// These read the mask file on its own, through the one-name form of pictureItem, instead of a
// picture with a mask applied.
QImage Arrow_10Mask() { return Resources::pictureItem(QStringLiteral("Arrow_10Mask.png")); }
QImage Arrow_8Mask() { return Resources::pictureItem(QStringLiteral("Arrow_8Mask.png")); }
QImage HouseMask() { return Resources::pictureItem(QStringLiteral("HouseMask.png")); }
QImage Delete_3Mask() { return Resources::pictureItem(QStringLiteral("Delete_3Mask.png")); }

// Kid Mode data
QString adserverstxt() { return QString::fromUtf8(Resources::textItem(QStringLiteral("adservers.txt.txt"))); }
// Returns the reference that Resources::textItem gives, without making a copy here. It stays
// usable only as long as the object textItem refers to.
const QByteArray& THMCartoonNetwork() { return Resources::textItem(QStringLiteral("THMCartoonNetwork.dat")); }
const QByteArray& THMCrayola() { return Resources::textItem(QStringLiteral("THMCrayola.dat")); }
const QByteArray& THMDisney() { return Resources::textItem(QStringLiteral("THMDisney.dat")); }
const QByteArray& THMFunbrain() { return Resources::textItem(QStringLiteral("THMFunbrain.dat")); }
const QByteArray& THMKidMango() { return Resources::textItem(QStringLiteral("THMKidMango.dat")); }
const QByteArray& THMKidsVidz() { return Resources::textItem(QStringLiteral("THMKidsVidz.dat")); }
const QByteArray& THMKidzui() { return Resources::textItem(QStringLiteral("THMKidzui.dat")); }
const QByteArray& THMLeadingToReading() { return Resources::textItem(QStringLiteral("THMLeadingToReading.dat")); }
const QByteArray& THMNick() { return Resources::textItem(QStringLiteral("THMNick.dat")); }
const QByteArray& THMPBSKids() { return Resources::textItem(QStringLiteral("THMPBSKids.dat")); }
const QByteArray& THMPlayKidsGames() { return Resources::textItem(QStringLiteral("THMPlayKidsGames.dat")); }
const QByteArray& THMPoptropica() { return Resources::textItem(QStringLiteral("THMPoptropica.dat")); }
const QByteArray& THMSesameStreet() { return Resources::textItem(QStringLiteral("THMSesameStreet.dat")); }
const QByteArray& THMStarfall() { return Resources::textItem(QStringLiteral("THMStarfall.dat")); }

// Main window icons
QImage v_1_0904() { return Resources::pictureItem(QStringLiteral("v_1_0904.png"), QStringLiteral("v_1_0904Mask1.png")); }
// Pictures and masks are matched only by the literal file names written in each accessor. No rule
// derives the mask name from the accessor's name.
QImage v_1_02111() { return Resources::pictureItem(QStringLiteral("v_1_02111.png"), QStringLiteral("v_1_0211Mask1.png")); }
// Accessors given a single name read the picture with no mask file.
QImage v_1_09081() { return Resources::pictureItem(QStringLiteral("v_1_09081.png")); }
QImage v_1_0907() { return Resources::pictureItem(QStringLiteral("v_1_0907.png"), QStringLiteral("v_1_0907Mask.png")); }
// One base picture can have several masks: v_1_0709 uses Mask3 here, while v_1_07092 below uses
// Mask1 of the same base.
QImage v_1_0709() { return Resources::pictureItem(QStringLiteral("v_1_0709.png"), QStringLiteral("v_1_0709Mask3.png")); }
QImage v_1_0608() { return Resources::pictureItem(QStringLiteral("v_1_0608.png")); }
QImage v_1_0610() { return Resources::pictureItem(QStringLiteral("v_1_0610.png")); }
QImage v_1_0609() { return Resources::pictureItem(QStringLiteral("v_1_0609.png")); }
QImage v_1_0809() { return Resources::pictureItem(QStringLiteral("v_1_0809.png")); }
// The 0801 base works the same way: v_1_08013 pairs with Mask3 and v_1_08011 with Mask1.
QImage v_1_08013() { return Resources::pictureItem(QStringLiteral("v_1_08013.png"), QStringLiteral("v_1_0801Mask3.png")); }
QImage v_1_01033() { return Resources::pictureItem(QStringLiteral("v_1_01033.png"), QStringLiteral("v_1_0103Mask3.png")); }
QImage v_1_05012() { return Resources::pictureItem(QStringLiteral("v_1_05012.png"), QStringLiteral("v_1_0501Mask1.png")); }
QImage v_1_0413() { return Resources::pictureItem(QStringLiteral("v_1_0413.png")); }
QImage SymbolInformation() { return Resources::pictureItem(QStringLiteral("Symbol-Information.png")); }
QImage SymbolHelp() { return Resources::pictureItem(QStringLiteral("Symbol-Help.png")); }
QImage v_1_07092() { return Resources::pictureItem(QStringLiteral("v_1_07092.png"), QStringLiteral("v_1_0709Mask1.png")); }
QImage v_1_08011() { return Resources::pictureItem(QStringLiteral("v_1_08011.png"), QStringLiteral("v_1_0801Mask1.png")); }
QImage v_1_01032() { return Resources::pictureItem(QStringLiteral("v_1_01032.png")); }
QImage v_1_09041() { return Resources::pictureItem(QStringLiteral("v_1_09041.png")); }
QImage v_1_0211() { return Resources::pictureItem(QStringLiteral("v_1_0211.png"), QStringLiteral("v_1_0211Mask.png")); }
QImage v_1_0908() { return Resources::pictureItem(QStringLiteral("v_1_0908.png")); }
QImage v_1_05011() { return Resources::pictureItem(QStringLiteral("v_1_05011.png"), QStringLiteral("v_1_0501Mask.png")); }
QImage v_1_03081() { return Resources::pictureItem(QStringLiteral("v_1_0308.png"), QStringLiteral("v_1_0308Mask1.png")); }
QImage v_1_0906() { return Resources::pictureItem(QStringLiteral("v_1_0906.png"), QStringLiteral("v_1_0906Mask.png")); }
// The bare mask accessors repeat the mask file names used by the pictures above, each returning
// that file as an image of its own.
QImage v_1_0904Mask1() { return Resources::pictureItem(QStringLiteral("v_1_0904Mask1.png")); }
QImage v_1_0211Mask1() { return Resources::pictureItem(QStringLiteral("v_1_0211Mask1.png")); }
QImage v_1_0907Mask() { return Resources::pictureItem(QStringLiteral("v_1_0907Mask.png")); }
QImage v_1_0709Mask3() { return Resources::pictureItem(QStringLiteral("v_1_0709Mask3.png")); }
QImage v_1_0801Mask3() { return Resources::pictureItem(QStringLiteral("v_1_0801Mask3.png")); }
QImage v_1_0103Mask3() { return Resources::pictureItem(QStringLiteral("v_1_0103Mask3.png")); }
QImage v_1_0501Mask1() { return Resources::pictureItem(QStringLiteral("v_1_0501Mask1.png")); }
QImage v_1_0709Mask1() { return Resources::pictureItem(QStringLiteral("v_1_0709Mask1.png")); }
QImage v_1_0801Mask1() { return Resources::pictureItem(QStringLiteral("v_1_0801Mask1.png")); }
QImage v_1_0211Mask() { return Resources::pictureItem(QStringLiteral("v_1_0211Mask.png")); }
QImage v_1_0501Mask() { return Resources::pictureItem(QStringLiteral("v_1_0501Mask.png")); }
QImage v_1_0308Mask1() { return Resources::pictureItem(QStringLiteral("v_1_0308Mask1.png")); }
QImage v_1_0906Mask() { return Resources::pictureItem(QStringLiteral("v_1_0906Mask.png")); }

// Built-in backgrounds
const QByteArray& bkgPic01() { return Resources::textItem(QStringLiteral("bkgPic01.dat")); }
const QByteArray& bkgPic02() { return Resources::textItem(QStringLiteral("bkgPic02.dat")); }
const QByteArray& bkgPic03() { return Resources::textItem(QStringLiteral("bkgPic03.dat")); }
const QByteArray& bkgPic04() { return Resources::textItem(QStringLiteral("bkgPic04.dat")); }
const QByteArray& bkgPic05() { return Resources::textItem(QStringLiteral("bkgPic05.dat")); }
const QByteArray& bkgPic06() { return Resources::textItem(QStringLiteral("bkgPic06.dat")); }
const QByteArray& bkgPic07() { return Resources::textItem(QStringLiteral("bkgPic07.dat")); }
const QByteArray& bkgPic08() { return Resources::textItem(QStringLiteral("bkgPic08.dat")); }
const QByteArray& bkgPic09() { return Resources::textItem(QStringLiteral("bkgPic09.dat")); }
const QByteArray& bkgPic10() { return Resources::textItem(QStringLiteral("bkgPic10.dat")); }
const QByteArray& bkgPic11() { return Resources::textItem(QStringLiteral("bkgPic11.dat")); }
const QByteArray& bkgPic12() { return Resources::textItem(QStringLiteral("bkgPic12.dat")); }
// The thumbnails keep the same numbering, 01 to 12, as the backgrounds. thbkgPicNumber relies on
// this to give background n and thumbnail n the same number.
const QByteArray& thbkgPic01() { return Resources::textItem(QStringLiteral("thbkgPic01.dat")); }
const QByteArray& thbkgPic02() { return Resources::textItem(QStringLiteral("thbkgPic02.dat")); }
const QByteArray& thbkgPic03() { return Resources::textItem(QStringLiteral("thbkgPic03.dat")); }
const QByteArray& thbkgPic04() { return Resources::textItem(QStringLiteral("thbkgPic04.dat")); }
const QByteArray& thbkgPic05() { return Resources::textItem(QStringLiteral("thbkgPic05.dat")); }
const QByteArray& thbkgPic06() { return Resources::textItem(QStringLiteral("thbkgPic06.dat")); }
const QByteArray& thbkgPic07() { return Resources::textItem(QStringLiteral("thbkgPic07.dat")); }
const QByteArray& thbkgPic08() { return Resources::textItem(QStringLiteral("thbkgPic08.dat")); }
const QByteArray& thbkgPic09() { return Resources::textItem(QStringLiteral("thbkgPic09.dat")); }
const QByteArray& thbkgPic10() { return Resources::textItem(QStringLiteral("thbkgPic10.dat")); }
const QByteArray& thbkgPic11() { return Resources::textItem(QStringLiteral("thbkgPic11.dat")); }
const QByteArray& thbkgPic12() { return Resources::textItem(QStringLiteral("thbkgPic12.dat")); }

namespace PackagedItems {
// Maps a stored background number to its bytes by calling the nth accessor in a fixed table. For
// example, n = 3 gives items[2], which is bkgPic03.
const QByteArray& bkgPicNumber(int n)
{
    // The function returns a reference, so out-of-range numbers need an object that outlives the
    // call. This function-local static empty array is that object.
    static const QByteArray none;
    using Accessor = const QByteArray& (*)();
    // The position in this table is the background number minus one. The table must keep exactly
    // twelve entries in order, to match the range check below.
    static const Accessor items[] = {bkgPic01, bkgPic02, bkgPic03, bkgPic04, bkgPic05, bkgPic06,
                                     bkgPic07, bkgPic08, bkgPic09, bkgPic10, bkgPic11, bkgPic12};
    // Any n outside 1 to 12, such as 0, 13 or a negative number, returns the empty array and never
    // indexes the table.
    return (n >= 1 && n <= 12) ? items[n - 1]() : none;
}

// Works the same way as bkgPicNumber, but over the thumbnail accessors.
const QByteArray& thbkgPicNumber(int n)
{
    // Has its own empty array for out-of-range numbers, so the returned reference stays valid
    // after the call.
    static const QByteArray none;
    using Accessor = const QByteArray& (*)();
    static const Accessor items[] = {thbkgPic01, thbkgPic02, thbkgPic03, thbkgPic04, thbkgPic05, thbkgPic06,
                                     thbkgPic07, thbkgPic08, thbkgPic09, thbkgPic10, thbkgPic11, thbkgPic12};
    // The same 1-to-12 guard applies here. For example, n = 12 gives items[11], which is
    // thbkgPic12.
    return (n >= 1 && n <= 12) ? items[n - 1]() : none;
}
} // namespace PackagedItems
