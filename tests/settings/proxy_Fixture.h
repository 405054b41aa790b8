/*
 * Each test gets a temporary data home with a newly opened store and the proxy password loaded
 * from it. Teardown deletes any open connection window and empties the loaded language strings.
 */
#pragma once
// A fresh store for the connection settings window, with no keyring, and the window closed again
// after each test.
#include "support/SeamRecorder.h"
#include "support/TempDataHome.h"

#include "localization/modLanguages.h"
#include "settings/frmProxy.h"
#include "foundation/modTessaro.h"
#include "foundation/modUsefulFunctions.h"
#include "foundation/modVaultmere.h"

#include <QCoreApplication>

class ProxyFixture : public TempDataHome {
protected:
    void SetUp() override
    {
        TempDataHome::SetUp();
        openFreshStore();
        modUsefulFunctions::loadProxyPassword();
    }
    void TearDown() override
    {
        closeWindow();
        modLanguages::aLangData.clear();
        TempDataHome::TearDown();
    }

    static void closeWindow()
    {
        delete frmProxy::existing();
        // Runs queued deferred deletes, so objects the deleted window queued are gone before the
        // next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void setPref(const char* name, const QString& value)
    {
        modVaultmere::savePrefsData(QString::fromLatin1(name), value);
    }

    SeamRecorder seams;
};
