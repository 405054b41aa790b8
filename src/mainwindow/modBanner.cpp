/*
 * Fetches and reads a banner list, keeps its banners in bannerArray and shows the one at
 * bannerIndex in the main window's picture box, carved out of the area that holds Frame1.
 * getBannerData fetches the list and hands its text to parseBannerList; loadBanner calls
 * sizeBanner to place box and frame, then fetches the picture on a worker thread and applies it on
 * the event thread. Each showing takes a number from g_showing, so a picture arriving after a
 * later showing or a reset is dropped. A filter on the area places the banner again after each
 * resize.
 */
#include "mainwindow/modBanner.h"

#include "mainwindow/modMainForm.h"
#include "platform/HTTPSocket.h"
#include "foundation/modTessaro.h"
#include "foundation/modUsefulFunctions.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <random>

namespace modBanner {

namespace {

// Raised before a worker starts and lowered in the queued delivery on the event thread, so it
// counts pictures not yet handed back; pendingPictureFetches reads it.
std::atomic<int> g_pendingFetches{0};
// Each showing gets a number; a picture that arrives for an older showing is dropped.
int g_showing = 0;

// Settings come from the list's first record: keys are trimmed and matched with case ignored, and
// a flag is true only for the value "true" in any case.
void applySetting(const QString& rawKey, const QString& value, int bannerRecords)
{
    const QString key = rawKey.trimmed();
    auto is = [&key](const char* k) { return key.compare(QLatin1String(k), Qt::CaseInsensitive) == 0; };
    if (is("shuffle")) {
        bannerShuffle = value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    } else if (is("rotate")) {
        bannerRotate = value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    } else if (is("rotateseconds")) {
        bannerRotateSeconds = modUsefulFunctions::cInt(value);
    } else if (is("count")) {
        // Never more slots than the list has banners, so a wild count cannot grow the array.
        const int n = std::clamp(modUsefulFunctions::cInt(value), 0, bannerRecords);
        bannerArray.resize(static_cast<size_t>(n));
    }
}

// Keys are matched with case ignored but not trimmed; unknown keys leave the banner unchanged.
void applyBannerPair(clsBanner& b, const QString& key, const QString& value)
{
    auto is = [&key](const char* k) { return key.compare(QLatin1String(k), Qt::CaseInsensitive) == 0; };
    if (is("imageurl"))
        b.ImageURL = value;
    else if (is("linkurl"))
        b.LinkURL = value;
    else if (is("height"))
        b.Height = modUsefulFunctions::cInt(value);
    else if (is("width"))
        b.Width = modUsefulFunctions::cInt(value);
    else if (is("valign"))
        b.vAlign = value;
    else if (is("halign"))
        b.hAlign = value;
}

// Keeps the banner's placement when the area it shares with the frame is resized.
class AreaWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Resize) {
            // After the window's own resize handling has placed its controls.
            QTimer::singleShot(0, watched, [] {
                auto& c = modMainForm::controls;
                if (c.imgBanner && c.imgBanner->isVisibleTo(c.imgBanner->parentWidget()))
                    sizeBanner();
            });
        }
        // False lets the resize reach the area as usual.
        return false;
    }
};

void watchArea(QWidget* area)
{
    // The property marks an area already watched, so sizeBanner's repeated calls install one
    // filter; the filter, parented to the area, dies with it.
    if (!area || area->property("wimbloBannerWatch").toBool())
        return;
    area->setProperty("wimbloBannerWatch", true);
    area->installEventFilter(new AreaWatcher(area));
}

struct ProxyConf {
    platform::HTTPSocket::ProxyMode mode = platform::HTTPSocket::ProxyMode::None;
    QString host;
    int port = 0;
    QByteArray authHeader;
    // The stored settings could be read: unread ones send no fetch at all.
    bool read = true;
};

// Read on the event thread: the preference store and the keyring belong to it.
ProxyConf currentProxy()
{
    const modUsefulFunctions::ProxySettings s = modUsefulFunctions::readProxySettings(modUsefulFunctions::PasswordNeed::WhenSent);
    ProxyConf p;
    p.read = s.read;
    if (s.useProxy) {
        p.mode = platform::HTTPSocket::ProxyMode::Manual;
        p.host = s.server;
        p.port = s.port;
        if (s.useAuth)
            p.authHeader = "Basic " + (s.user + QLatin1Char(':') + s.password).toUtf8().toBase64();
    } else {
        // Without a manual proxy, "automatic" picks the system's proxy, otherwise none.
        p.mode = s.automatic ? platform::HTTPSocket::ProxyMode::System : platform::HTTPSocket::ProxyMode::None;
    }
    return p;
}

bool isWebScheme(const QUrl& u)
{
    const QString s = u.scheme().toLower();
    // Only http and https, case ignored, are fetched; any other scheme gives an empty picture.
    return s == QLatin1String("http") || s == QLatin1String("https");
}

// Runs on a worker thread: touches neither the preference store, nor "temp.txt", nor any window.
QImage fetchPicture(const QString& address, const ProxyConf& proxy, int timeoutSeconds)
{
    QString current = address;
    current.replace(QLatin1Char(' '), QLatin1String("%20"));
    // One budget for the whole redirect chain, as the fetch of the event thread has.
    const QDeadlineTimer deadline(qint64(timeoutSeconds) * 1000);
    // At most eleven requests: the first and up to ten redirects; past that the picture is empty.
    for (int hop = 0; hop <= 10; ++hop) {
        const QUrl url(current);
        if (!url.isValid() || !isWebScheme(url))
            return {};
        // A fresh temporary file and socket for each hop, both released when the hop ends.
        QTemporaryFile file;
        if (!file.open())
            return {};
        platform::HTTPSocket socket;
        socket.setProxy(proxy.mode, proxy.host, proxy.port);
        socket.setMaxBytes(modUsefulFunctions::kMaxPictureBytes);
        if (!proxy.authHeader.isEmpty())
            socket.setRequestHeader("Proxy-Authorization", proxy.authHeader);
        if (!socket.get(current, file, deadline))
            return {};
        const int status = socket.status();
        // Only 301 and 302 are followed; Location is resolved against the current address, and a
        // redirect to the same address ends the fetch empty.
        if ((status == 301 || status == 302) && socket.hasLocation()) {
            const QUrl next = url.resolved(QUrl(QString::fromUtf8(socket.location())));
            if (next == url)
                return {};
            current = next.toString(QUrl::FullyEncoded);
            continue;
        }
        if (status < 200 || status >= 300)
            return {};
        file.flush();
        file.seek(0);
        QImage pic;
        // Data that is no image leaves pic null, which clears the box.
        pic.loadFromData(file.readAll());
        return pic;
    }
    return {};
}

void requestPicture(const QString& address)
{
    // The number is taken before any early return, so even a showing that fetches nothing makes
    // older pictures obsolete.
    const int showing = ++g_showing;
    auto fetcher = pictureFetcher;
    ProxyConf proxy;
    // A set pictureFetcher replaces the network fetch, and then the proxy settings are not read.
    if (!fetcher) {
        proxy = currentProxy();
        // The box stays empty until a later showing can read them.
        if (!proxy.read)
            return;
    }
    ++g_pendingFetches;
    QThread* worker = QThread::create([address, proxy, fetcher, showing] {
        const QImage pic = fetcher ? fetcher(address) : fetchPicture(address, proxy, 5);
        // The result goes back to the event thread, where the counter, the showing number and the
        // box are checked and used.
        QMetaObject::invokeMethod(
            qApp,
            [pic, showing] {
                --g_pendingFetches;
                QLabel* box = modMainForm::controls.imgBanner;
                if (showing != g_showing || !box)
                    return;
                box->setPixmap(pic.isNull() ? QPixmap() : QPixmap::fromImage(pic));
            },
            Qt::QueuedConnection);
    });
    // The thread object deletes itself once its fetch ends.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

} // namespace

bool parseBannerList(const QString& document)
{
    QString text = document;
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    // Line breaks are removed first, so records may span lines; text with no "|" holds no list at
    // all.
    if (!text.contains(QLatin1Char('|'))) {
        modTessaro::rbBanner = false;
        return false;
    }
    const QStringList records = text.split(QLatin1Char('|'));
    // The records after the first settings record; "count" is clamped to this.
    const int bannerRecords = static_cast<int>(records.size()) - 1;
    for (int i = 0; i < records.size(); ++i) {
        const QString& record = records.at(i);
        // A record needs a "," to count, so a record holding a single pair is skipped, settings
        // record included.
        if (!record.contains(QLatin1Char(',')))
            continue;
        auto banner = std::make_shared<clsBanner>();
        for (const QString& pair : record.split(QLatin1Char(','))) {
            if (!pair.contains(QLatin1Char('=')))
                continue;  // a piece without "=" has no value
            const QStringList kv = pair.split(QLatin1Char('='));
            const QString& key = kv.at(0);
            const QString& value = kv.at(1);
            if (i == 0)
                applySetting(key, value, bannerRecords);
            else
                applyBannerPair(*banner, key, value);
        }
        if (i == 0)
            continue;
        // Banners are written from bannerIndex onward, growing the array past any "count".
        // Example: "count=3,rotate=true|imageurl=a,linkurl=b|" has two records after the settings,
        // so count becomes 2; the banner fills slot 0 and the empty slot 1 is removed below.
        if (bannerIndex < 0)
            bannerIndex = 0;
        if (static_cast<size_t>(bannerIndex) >= bannerArray.size())
            bannerArray.resize(static_cast<size_t>(bannerIndex) + 1);
        bannerArray[static_cast<size_t>(bannerIndex)] = banner;
        ++bannerIndex;
    }
    // Slots a "count" reserved but no record filled are never shown.
    bannerArray.erase(std::remove(bannerArray.begin(), bannerArray.end(), nullptr), bannerArray.end());
    if (bannerArray.empty()) {
        modTessaro::rbBanner = false;
        return false;
    }
    if (bannerShuffle) {
        // Seeded from Qt's global generator, so the order differs on each parse.
        std::mt19937 gen(QRandomGenerator::global()->generate());
        std::shuffle(bannerArray.begin(), bannerArray.end(), gen);
    }
    // This function only ever clears rbBanner, so it answers whatever rbBanner already held.
    return modTessaro::rbBanner;
}

bool getBannerData()
{
    // An empty address returns false without touching rbBanner; a failed fetch clears it.
    if (modTessaro::rbBannerURL.isEmpty())
        return false;
    const modUsefulFunctions::FetchResult r = modUsefulFunctions::fetchURL(modTessaro::rbBannerURL, nullptr, 30, false);
    if (!r.isSuccess()) {
        modTessaro::rbBanner = false;
        return false;
    }
    return parseBannerList(QString::fromUtf8(r.body));
}

void sizeBanner()
{
    const auto& c = modMainForm::controls;
    QWidget* F = c.Frame1;
    QLabel* P = c.imgBanner;
    if (!F || !P || bannerIndex < 0 || static_cast<size_t>(bannerIndex) >= bannerArray.size())
        return;
    const clsBanner* B = bannerArray[static_cast<size_t>(bannerIndex)].get();
    if (!B)
        return;
    // The page area is the frame's parent, or its window when it has none; the frame's area runs
    // from iOrigLeft/iOrigTop to 40 px short of the right edge and down to the status line.
    QWidget* W = F->parentWidget() ? F->parentWidget() : F->window();
    const int statusHeight = c.txtStatus ? c.txtStatus->height() : 0;

    int fLeft = iOrigLeft;
    int fTop = iOrigTop;
    int fWidth = W->width() - 40;
    int fHeight = W->height() - fTop - statusHeight;

    // The declared sizes come from the banner list: bounded so that the box fits in the page
    // area and the frame keeps at least half of it for the address bar and the viewer.
    int bw = std::clamp(B->Width, 0, std::max(0, fWidth - 10));
    int bh = std::clamp(B->Height, 0, std::max(0, fHeight - 10));
    // A taller than wide banner sits beside the frame and takes at most half its width less 20;
    // otherwise it sits above or below and takes at most half its height less 20.
    if (bw < bh)
        bw = std::min(bw, std::max(0, fWidth - (fWidth + 1) / 2 - 20));
    else
        bh = std::min(bh, std::max(0, fHeight - (fHeight + 1) / 2 - 20));

    // The box is 10 px larger than the picture, and the frame gives up 20 px beyond it. Example:
    // area 960×650, banner 468×60 aligned top-left: box 478×70 at (iOrigLeft, iOrigTop), frame
    // moved 80 px down and shortened to 570.
    const int boxW = bw + 10;
    const int boxH = bh + 10;
    int x = 0;
    // An alignment other than left/right or top/bottom puts the box at 0 on that axis.
    if (B->hAlign.compare(QLatin1String("left"), Qt::CaseInsensitive) == 0)
        x = fLeft;
    else if (B->hAlign.compare(QLatin1String("right"), Qt::CaseInsensitive) == 0)
        x = fLeft + fWidth - boxW;
    int y = 0;
    if (B->vAlign.compare(QLatin1String("top"), Qt::CaseInsensitive) == 0)
        y = fTop;
    else if (B->vAlign.compare(QLatin1String("bottom"), Qt::CaseInsensitive) == 0)
        y = fTop + fHeight - boxH;
    P->setGeometry(x, y, boxW, boxH);

    // Only "left" or "top" moves the frame; other alignments only shrink it.
    if (bw < bh) {
        if (B->hAlign.compare(QLatin1String("left"), Qt::CaseInsensitive) == 0)
            fLeft += bw + 20;
        fWidth -= bw + 20;
    } else {
        if (B->vAlign.compare(QLatin1String("top"), Qt::CaseInsensitive) == 0)
            fTop += bh + 20;
        fHeight -= bh + 20;
    }
    F->setGeometry(fLeft, fTop, fWidth, fHeight);
    watchArea(W);
}

void loadBanner()
{
    if (bannerIndex < 0 || static_cast<size_t>(bannerIndex) >= bannerArray.size())
        return;
    // Held by shared pointer so the banner survives changes to the array during this call.
    const auto banner = bannerArray[static_cast<size_t>(bannerIndex)];
    if (!banner)
        return;
    sizeBanner();
    QLabel* P = modMainForm::controls.imgBanner;
    if (!P)
        return;
    // The previous banner's picture would go with the new banner's link: show the box empty
    // until the new picture arrives.
    P->setPixmap(QPixmap());
    requestPicture(banner->ImageURL);
    // Shown at once, empty, before the worker's picture arrives.
    P->setVisible(true);
}

void reset()
{
    bannerArray.clear();
    bannerIndex = 0;
    bannerRotate = false;
    bannerRotateSeconds = 0;
    bannerShuffle = false;
    iTimBanner = 0;
    iOrigTop = 0;
    iOrigLeft = 0;
    // Pictures still in flight are dropped, but their workers still lower the pending count.
    ++g_showing;
}

int pendingPictureFetches()
{
    return g_pendingFetches.load();
}

} // namespace modBanner
