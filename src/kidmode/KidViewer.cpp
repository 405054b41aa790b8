/*
 * Puts a viewer into Kid Mode, hands it the caller's cancel-load and new-window handlers, and
 * turns on ad-server request blocking.
 */
#include "kidmode/KidViewer.h"

#include "kidmode/KidFilter.h"

namespace KidViewer {

void setUp(platform::HTMLViewer* viewer, platform::HTMLViewer::CancelLoadHandler cancelLoad,
           platform::HTMLViewer::NewWindowHandler newWindow)
{
    viewer->setKidMode(true);
    viewer->setCancelLoadHandler(std::move(cancelLoad));
    viewer->setNewWindowHandler(std::move(newWindow));
    KidFilter::blockAdServers(viewer);
}

} // namespace KidViewer
