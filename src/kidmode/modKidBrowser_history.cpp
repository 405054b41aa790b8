// The in-app back/forward history shared by the main window and the Kid Mode window.
#include "kidmode/modKidBrowser.h"

#include "platform/HTMLViewer.h"

namespace modKidBrowser {

// A back or forward step clears bAddPage, so the load it causes is skipped here once and the flag
// is set again.
void webAddPage(const QString& url)
{
    if (!bAddPage) {
        bAddPage = true;
        return;
    }
    // The cursor is never below -1 (a forward step on an empty history); keep it so.
    iCurrentPage = std::max(iCurrentPage, -1) + 1;
    // Cuts off any forward entries. For example, with [home,a,b,c] and the cursor at 1, adding d
    // gives cursor 2 and [home,a,d].
    aURLS.resize(iCurrentPage + 1);
    aURLS[iCurrentPage] = url;
}

HistoryStep historyForward()
{
    ++iCurrentPage;
    const int last = int(aURLS.size()) - 1;
    if (iCurrentPage >= 0 && iCurrentPage <= last) {
        bAddPage = false;
        return {HistoryStep::Load, aURLS.at(iCurrentPage)};
    }
    // Past the end, the cursor returns to the last entry. This is -1 on an empty list.
    iCurrentPage = last;
    return {};
}

HistoryStep historyBack()
{
    --iCurrentPage;
    const int last = int(aURLS.size()) - 1;
    // Stepping before entry 0, or off the list, rebuilds the home page and resets the cursor to 0.
    if (iCurrentPage > last || iCurrentPage < 0) {
        iCurrentPage = 0;
        return {HistoryStep::Home, {}};
    }
    bAddPage = false;
    const QString& entry = aURLS.at(iCurrentPage);
    // A blank entry, such as the slot that stands for home, also rebuilds the home page.
    if (entry.trimmed().isEmpty()) {
        iCurrentPage = 0;
        return {HistoryStep::Home, {}};
    }
    return {HistoryStep::Load, entry};
}

namespace {
void act(const HistoryStep& step, platform::HTMLViewer* viewer)
{
    if (step.kind == HistoryStep::Load)
        LoadPage(step.url, viewer);
    else if (step.kind == HistoryStep::Home)
        webHome(viewer);
}
} // namespace

void webBack(platform::HTMLViewer* viewer)
{
    act(historyBack(), viewer);
}

void webForward(platform::HTMLViewer* viewer)
{
    act(historyForward(), viewer);
}

void webHome(platform::HTMLViewer* viewer)
{
    MakeHomePage(viewer);
}

void webClearHistory()
{
    // Keeps exactly one slot, entry 0, to stand for the home page.
    iCurrentPage = 0;
    if (aURLS.isEmpty())
        aURLS.append(QString());
    else
        aURLS.resize(1);
}

void LoadPage(const QString& url, platform::HTMLViewer* viewer)
{
    if (viewer)
        viewer->loadURL(url);
}

} // namespace modKidBrowser
