#pragma once
// A stay in Kid Mode against pages of the local server: entering it, loading a page as a child's
// click would, and ending it with every pop-up gone.
#include "kidwin_WebFixture.h"
#include "../kidwin_Fixture.h"

#include "foundation/modGlobals.h"
#include "kidmode/frmBrowser.h"
#include "kidmode/frmNewBrowser.h"
#include "kidmode/modKidBrowser.h"
#include "platform/HTMLViewer.h"

#include <QDir>
#include <QImage>
#include <QPointer>
#include <QTimer>

class KidwinStayTest : public KidwinTest {
protected:
    LocalHttpServer& srv = kidwinServer();
    QStringList completed, cancelled;
    QPointer<frmBrowser> kid;
    int events = 0;
    bool lastLoadDone = false;

    // Every stay starts from a fresh server log; picPath is a small picture for the sites' list.
    QString picPath;

    void SetUp() override
    {
        KidwinTest::SetUp();
        srv.clearRequests();
        QImage pic(40, 30, QImage::Format_RGB32);
        pic.fill(Qt::blue);
        picPath = dataFolder() + QStringLiteral("/site.png");
        QDir().mkpath(dataFolder());
        ASSERT_TRUE(pic.save(picPath));
    }

    void TearDown() override
    {
        if (frmBrowser::existing())
            modKidBrowser::FullscreenEnd();
        for (frmNewBrowser* p : frmNewBrowser::openWindows())
            p->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KidwinTest::TearDown();
    }

    platform::HTMLViewer* viewer() { return kid->HTMLViewer1; }

    // Enters Kid Mode and waits until the window shows its home page and has settled.
    void enter()
    {
        modKidBrowser::FullscreenStart();
        kid = frmBrowser::existing();
        ASSERT_TRUE(kid);
        QObject::connect(viewer(), &platform::HTMLViewer::DocumentBegin, kid, [this](const QString&) {
            ++events;
            lastLoadDone = false;
        });
        QObject::connect(viewer(), &platform::HTMLViewer::DocumentComplete, kid, [this](const QString& u) {
            completed << u;
            ++events;
            lastLoadDone = true;
        });
        QObject::connect(viewer(), &platform::HTMLViewer::LoadCancelled, kid,
                         [this](const QString& u, bool) { cancelled << u; });
        ASSERT_TRUE(kidwinWaitFor([&] { return !kid->Timer1->isActive(); }));
        // A rebuild after the window settled may still be under way: wait until the viewer has
        // been still for a while after a finished load of the home page.
        int seen = -1;
        ASSERT_TRUE(kidwinWaitFor([&] {
            if (events != seen) {
                seen = events;
                kidwinSettle();
                return false;
            }
            return !modGlobals::bLoadingHomePage && lastLoadDone && !completed.isEmpty()
                && modKidBrowser::isHomePage(completed.last());
        }));
        completed.clear();
    }

    // Loads url as a child's click would start it and waits for it to finish or be cancelled.
    void load(const QString& url)
    {
        const qsizetype done = completed.size(), refused = cancelled.size();
        viewer()->loadURL(url);
        ASSERT_TRUE(kidwinWaitFor([&] { return completed.size() > done || cancelled.size() > refused; }))
            << qPrintable(url);
    }
};
