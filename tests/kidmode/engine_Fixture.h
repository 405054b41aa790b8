/*
 * SetUp first opens a fresh store and clears the engine's module globals. It then points Resources
 * at a temporary folder and fills it with twelve background pictures and fourteen thumbnails, each
 * a small JPEG made in memory. TearDown removes the folder override and clears the resource cache
 * before resetting the globals again, so no test sees pictures or state left by another. Tests
 * check picture colours with backgroundColour and nearColour, because JPEG coding is lossy and
 * shifts channel values slightly.
 */
#pragma once
// Fixture of the Kid Mode engine tests: a fresh data folder and preference database, a Resources
// folder of small generated pictures, and the engine's module state reset around each test.
#include "support/TempDataHome.h"

#include "kidmode/modKidBrowser.h"
#include "localization/modLanguages.h"
#include "kidmode/modDefaults.h"
#include "foundation/modGlobals.h"
#include "foundation/Resources.h"
#include "foundation/modTessaro.h"
#include "foundation/modVaultmere.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

// Puts the module globals the engine tests touch back to their starting values.
// rebuildAdServerIndex runs after aAdServers is emptied, so whatever it derives is taken from the
// empty list. Both hooks are nulled so that no test's lambda stays installed after the test ends.
inline void resetEngineState()
{
    using namespace modKidBrowser;
    aClsWebsites.clear();
    sCancelReason.clear();
    currURL.clear();
    currPage.clear();
    cColor = QColor(0, 0, 0);
    bTimeout = false;
    bKidsMode = false;
    aURLS.clear();
    iCurrentPage = 0;
    bAddPage = true;
    aAdServers.clear();
    rebuildAdServerIndex();
    setCaptionHook = nullptr;
    logClockMs = nullptr;
    modGlobals::bLoadingHomePage = false;
    modDefaults::strDefaultWebsites.clear();
}

// Encodes a w×h picture of one flat colour as JPEG bytes in memory; for example, jpegBytes(64, 48,
// backgroundColour(1)) gives the bytes SetUp writes as bkgPic01.dat.
inline QByteArray jpegBytes(int w, int h, const QColor& c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG");
    return bytes;
}

// The colour of built-in background n in the fixture's Resources folder.
inline QColor backgroundColour(int n)
{
    // Each channel stays within 0..255 for n from 1 to 12: n = 1 gives (20, 230, 100) and n = 12
    // gives (240, 10, 100).
    return QColor(20 * n, 250 - 20 * n, 100);
}

inline bool nearColour(const QColor& a, const QColor& b, int tol = 12)
{
    // Red, green and blue are each allowed to differ by up to tol, because a flat colour read back
    // from a JPEG can come out a few units off; alpha is not compared.
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol
        && std::abs(a.blue() - b.blue()) <= tol;
}

class EngineTest : public TempDataHome {
protected:
    void SetUp() override
    {
        TempDataHome::SetUp();
        openFreshStore();
        resetEngineState();
        ASSERT_TRUE(m_res.isValid());
        // The override is set and the cache cleared before any file is written, so the pictures
        // read later come from these files and not from an earlier lookup.
        Resources::setFolderOverride(m_res.path());
        Resources::clearCache();
        // The names are zero-padded to two digits: n = 3 gives bkgPic03.dat and n = 12 gives
        // bkgPic12.dat.
        for (int n = 1; n <= 12; ++n)
            writeResource(QStringLiteral("bkgPic%1.dat").arg(n, 2, 10, QLatin1Char('0')),
                          jpegBytes(64, 48, backgroundColour(n)));
        const char* thumbs[] = {"THMCartoonNetwork", "THMCrayola", "THMDisney", "THMFunbrain",
                                "THMKidMango", "THMKidsVidz", "THMKidzui", "THMLeadingToReading",
                                "THMNick", "THMPBSKids", "THMPlayKidsGames", "THMPoptropica",
                                "THMSesameStreet", "THMStarfall"};
        int k = 0;
        for (const char* t : thumbs) {
            // Alternate landscape and portrait pictures.
            const bool wide = (k++ % 2) == 0;
            writeResource(QLatin1String(t) + QStringLiteral(".dat"),
                          jpegBytes(wide ? 300 : 200, wide ? 200 : 300, QColor(10 * k, 80, 200)));
        }
    }

    void TearDown() override
    {
        // The folder override is cleared before the cache, so later lookups go back to the normal
        // folder. m_res removes its folder when the fixture is destroyed.
        Resources::setFolderOverride(QString());
        Resources::clearCache();
        resetEngineState();
        TempDataHome::TearDown();
    }

    void writeResource(const QString& name, const QByteArray& bytes)
    {
        QFile f(m_res.path() + QLatin1Char('/') + name);
        // An ASSERT inside a void helper returns only from the helper, so the calling SetUp goes
        // on after a failed open.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    static void setPref(const QString& key, const QString& value) { modVaultmere::savePrefsData(key, value); }
    static QString pref(const QString& key) { return modVaultmere::getPrefsData(key, QStringLiteral("<none>")); }

    // A record as the loader would make it, switches all on unless changed by the caller.
    static std::shared_ptr<clsWebsite> site(const QString& url, bool allOn = true)
    {
        auto s = std::make_shared<clsWebsite>();
        s->Name = url;
        s->URL = url;
        // AllowPopups is not set here and keeps the value clsWebsite gives it.
        s->AllowPageChange = s->AllowPreDirs = s->AllowParallel = s->AllowSubDirs = s->AllowSubDomains = allOn;
        return s;
    }

    static QString readAll(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("<missing>");
        return QString::fromUtf8(f.readAll());
    }

    QTemporaryDir m_res;
};
