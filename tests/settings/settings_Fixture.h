/*
 * Each test starts in a temporary data home, with the resource folder override cleared, a new
 * store, no websites and the default website string. A fresh recorder is made, and a caption hook
 * counts home-page rebuilds. open() keeps the window in a QPointer, which reads null once the
 * window is deleted, and closeWindow checks it.
 */
#pragma once
// Fixture of the settings window tests: a fresh data folder and preference database, the
// built-in messages in English, the seams recorded, and a count of home-page rebuilds.
#include "support/SeamRecorder.h"
#include "support/TempDataHome.h"

#include "kidmode/modKidBrowser.h"
#include "localization/modLanguages.h"
#include "settings/frmSettings.h"
#include "kidmode/modDefaults.h"
#include "foundation/Resources.h"
#include "foundation/modTessaro.h"
#include "foundation/modVaultmere.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPointer>

#include <memory>

class SettingsTest : public TempDataHome {
protected:
    void SetUp() override
    {
        TempDataHome::SetUp();
        Resources::setFolderOverride(QString());
        Resources::clearCache();
        openFreshStore();
        modKidBrowser::aClsWebsites.clear();
        modDefaults::strDefaultWebsites = modDefaults::defaultWebsites();
        seams = std::make_unique<SeamRecorder>();
        // The hook captures this and is cleared in TearDown, before the fixture is destroyed.
        modKidBrowser::setCaptionHook = [this] { ++rebuilds; };
    }

    void TearDown() override
    {
        closeWindow();
        modKidBrowser::setCaptionHook = nullptr;
        modKidBrowser::aClsWebsites.clear();
        modLanguages::aLangData.clear();
        seams.reset();
        Resources::clearCache();
        TempDataHome::TearDown();
    }

    frmSettings* open()
    {
        w = frmSettings::instance();
        return w;
    }

    void closeWindow()
    {
        if (w)
            w->close();
        // Runs queued deferred deletes, so a window that deletes itself after closing is gone
        // before the next open().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static void setPref(const QString& key, const QString& value) { modVaultmere::savePrefsData(key, value); }
    static QString pref(const QString& key) { return modVaultmere::getPrefsData(key, QStringLiteral("<none>")); }

    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < w->cmbUser->count(); ++i)
            out << w->cmbUser->itemText(i);
        return out;
    }

    std::unique_ptr<SeamRecorder> seams;
    QPointer<frmSettings> w;
    int rebuilds = 0;
};
