#include "kidmode/KidFilter.h"

#include "kidmode/modKidBrowser.h"
#include "localization/modLanguages.h"
#include "platform/HTMLViewer.h"

#include <QUrl>

namespace KidFilter {

Judgement judge(const QString& url, bool isMainFrame)
{
    Judgement j;
    if (!modKidBrowser::isWebAddress(url)) {
        if (url.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0 || modKidBrowser::isGeneratedPage(url)) {
            j.verdict = Verdict::Pass;
            return j;
        }
        // Any other scheme (data:, javascript:, file:, blob:, ...) is no web address.
        modKidBrowser::sCancelReason = modLanguages::getCaption(QStringLiteral("MSG_RULE05"));
        j.verdict = Verdict::Refused;
        return j;
    }
    if (modKidBrowser::isURLAdServer(url)) {
        j.verdict = Verdict::AdServer;
        return j;
    }
    // A frame's document is part of its page: only the page itself is logged as allowed.
    j.worthy = isMainFrame && modKidBrowser::isURLHistoryWorthy(url, QString());
    j.verdict = modKidBrowser::isWebsiteAccepted(url) ? Verdict::Accepted : Verdict::Refused;
    return j;
}

void blockAdServers(platform::HTMLViewer* viewer)
{
    viewer->setRequestBlocker([](const QUrl& u) {
        const QString scheme = u.scheme();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            return false;
        return modKidBrowser::isURLAdServer(u.toString(QUrl::FullyEncoded));
    });
}

} // namespace KidFilter
