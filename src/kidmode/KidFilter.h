#pragma once
// The judge shared by the Kid Mode viewers (the Kid Mode window and the pop-up windows), after
// their time-out step: every navigation, main frame and frames, is judged by the site rules.
#include <QString>

namespace platform {
class HTMLViewer;
}

namespace KidFilter {

enum class Verdict {
    Pass,      // "about:blank" or one of the program's generated pages: loads, unjudged
    AdServer,  // dropped silently
    Accepted,  // the site rules admit it
    Refused,   // refused; modKidBrowser::sCancelReason holds the reason
};

struct Judgement {
    Verdict verdict = Verdict::Refused;
    bool worthy = false;  // a top-frame page worth the history and the allowed-line log
};

Judgement judge(const QString& url, bool isMainFrame);
// Drops every request of viewer (pictures, scripts, frames) bound for an ad server.
void blockAdServers(platform::HTMLViewer* viewer);

} // namespace KidFilter
