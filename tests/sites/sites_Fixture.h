#pragma once
// Fixture of the site-window tests: a fresh data folder and preference database, the built-in
// messages and default list, Kid Mode's list state reset, the seams recorded, and every window
// this test opened deleted afterwards.
#include "support/SeamRecorder.h"
#include "support/TempDataHome.h"

#include "kidmode/modKidBrowser.h"
#include "localization/modLanguages.h"
#include "platform/ScreenCapture.h"
#include "kidmode/modDefaults.h"
#include "foundation/modGlobals.h"
#include "foundation/modTessaro.h"
#include "foundation/modVaultmere.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

class SitesTest : public TempDataHome {
protected:
    void SetUp() override
    {
        TempDataHome::SetUp();
        openFreshStore();
        // TearDown clears this list again, so no test sees another test's default list.
        modDefaults::strDefaultWebsites = modDefaults::defaultWebsites();
        resetSiteState();
        // A new recorder for each test, so messages from an earlier test are never counted.
        seams = std::make_unique<SeamRecorder>();
    }

    void TearDown() override
    {
        // Windows go first, while the grab hook, recorder and globals they might touch on closing
        // still exist.
        closeAllWindows();
        // A faked grab captures the test object; clearing the hook keeps a later test from calling
        // into a destroyed fixture.
        platform::grabHook() = nullptr;
        seams.reset();
        resetSiteState();
        modDefaults::strDefaultWebsites.clear();
        modLanguages::aLangData.clear();
        TempDataHome::TearDown();
    }

    static void resetSiteState()
    {
        modKidBrowser::aClsWebsites.clear();
        modKidBrowser::currURL.clear();
        modKidBrowser::currPage.clear();
        modGlobals::screenURL.clear();
        modGlobals::screenshot = QImage();
        modGlobals::screenCompleted = false;
        modGlobals::lastFolder.clear();
    }

    static void closeAllWindows()
    {
        // Guarded pointers, because closing or deleting one window can delete another; such an
        // entry then reads as null and is skipped.
        QList<QPointer<QWidget>> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            open << w;
        for (const auto& w : open)
            if (w)
                w->close();
        // Runs the deleteLater requests the close handlers posted, before the explicit deletes
        // below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Deleting the data of a null QPointer does nothing, so windows already gone are skipped.
        for (const auto& w : open)
            delete w.data();
    }

    static void setPref(const QString& key, const QString& value) { modVaultmere::savePrefsData(key, value); }
    static QString pref(const QString& key) { return modVaultmere::getPrefsData(key, QStringLiteral("<none>")); }
    static QString siteList() { return pref(QStringLiteral("DefaultSiteList")); }

    static QImage picture(int w, int h, const QColor& c = Qt::red)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(c);
        return img;
    }
    static QByteArray pngBytes(const QImage& img)
    {
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        // Encodes into the in-memory buffer; these bytes are what the download tests serve.
        img.save(&buf, "PNG");
        return bytes;
    }

    std::unique_ptr<SeamRecorder> seams;
};
