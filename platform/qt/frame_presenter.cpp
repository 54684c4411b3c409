/*
 * Hands the same surface and report to each view in list order; no entry may be null.
 */
#include "platform/qt/frame_presenter.h"

#include "platform/qt/output_views.h"

void PresentViewsOwnFrames(const std::vector<OutputView*>& views, const EmulatedSurface& surface,
                           PresentReport* report) {
    for (OutputView* view : views) {
        view->PresentOwnFrames(surface, report);
    }
}
