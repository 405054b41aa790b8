#pragma once
// The set-up every Kid Mode viewer shares (the Kid Mode window and its pop-ups), so that a new
// viewer cannot leave out a guard: Kid Mode on, every navigation (main frame and frames) judged
// by cancelLoad, new windows through newWindow, requests to ad servers dropped.
#include "platform/HTMLViewer.h"

namespace KidViewer {
void setUp(platform::HTMLViewer* viewer, platform::HTMLViewer::CancelLoadHandler cancelLoad,
           platform::HTMLViewer::NewWindowHandler newWindow);
} // namespace KidViewer
