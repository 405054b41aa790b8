#pragma once
// Accessors of the packaged items outside the start-up subsystem: the Kid Mode toolbar pictures,
// the Kid Mode data (ad-server list, default-site thumbnails), the main window's icons and the
// built-in backgrounds. Each is named like its item and reads its file through Resources.
#include <QByteArray>
#include <QImage>
#include <QString>

// --- Kid Mode toolbar pictures, each with its mask applied ---
QImage Arrow_10();
QImage Arrow_8();
QImage House();
QImage Delete_3();
QImage Arrow_10Mask();
QImage Arrow_8Mask();
QImage HouseMask();
QImage Delete_3Mask();

// --- Kid Mode data ---
// Hosts-format ad-server list ("adservers.txt.txt"); "" when missing.
QString adserverstxt();
// Default-site thumbnails: JPEG bytes, empty when missing.
const QByteArray& THMCartoonNetwork();
const QByteArray& THMCrayola();
const QByteArray& THMDisney();
const QByteArray& THMFunbrain();
const QByteArray& THMKidMango();
const QByteArray& THMKidsVidz();
const QByteArray& THMKidzui();
const QByteArray& THMLeadingToReading();
const QByteArray& THMNick();
const QByteArray& THMPBSKids();
const QByteArray& THMPlayKidsGames();
const QByteArray& THMPoptropica();
const QByteArray& THMSesameStreet();
const QByteArray& THMStarfall();

// --- Main window icons (masked ones have their mask applied) ---
QImage v_1_0904();
QImage v_1_02111();
QImage v_1_09081();
QImage v_1_0907();
QImage v_1_0709();
QImage v_1_0608();
QImage v_1_0610();
QImage v_1_0609();
QImage v_1_0809();
QImage v_1_08013();
QImage v_1_01033();
QImage v_1_05012();
QImage v_1_0413();
QImage SymbolInformation();
QImage SymbolHelp();
QImage v_1_07092();
QImage v_1_08011();
QImage v_1_01032();
QImage v_1_09041();
QImage v_1_0211();
QImage v_1_0908();
QImage v_1_05011();
QImage v_1_03081();
QImage v_1_0906();
QImage v_1_0904Mask1();
QImage v_1_0211Mask1();
QImage v_1_0907Mask();
QImage v_1_0709Mask3();
QImage v_1_0801Mask3();
QImage v_1_0103Mask3();
QImage v_1_0501Mask1();
QImage v_1_0709Mask1();
QImage v_1_0801Mask1();
QImage v_1_0211Mask();
QImage v_1_0501Mask();
QImage v_1_0308Mask1();
QImage v_1_0906Mask();

// --- Built-in backgrounds and their 50 x 30 thumbnails: JPEG bytes, empty when missing ---
const QByteArray& bkgPic01();
const QByteArray& bkgPic02();
const QByteArray& bkgPic03();
const QByteArray& bkgPic04();
const QByteArray& bkgPic05();
const QByteArray& bkgPic06();
const QByteArray& bkgPic07();
const QByteArray& bkgPic08();
const QByteArray& bkgPic09();
const QByteArray& bkgPic10();
const QByteArray& bkgPic11();
const QByteArray& bkgPic12();
const QByteArray& thbkgPic01();
const QByteArray& thbkgPic02();
const QByteArray& thbkgPic03();
const QByteArray& thbkgPic04();
const QByteArray& thbkgPic05();
const QByteArray& thbkgPic06();
const QByteArray& thbkgPic07();
const QByteArray& thbkgPic08();
const QByteArray& thbkgPic09();
const QByteArray& thbkgPic10();
const QByteArray& thbkgPic11();
const QByteArray& thbkgPic12();

namespace PackagedItems {
// Background number n (1 to 12) and its thumbnail; an empty text for any other number.
const QByteArray& bkgPicNumber(int n);
const QByteArray& thbkgPicNumber(int n);
} // namespace PackagedItems
