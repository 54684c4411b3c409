// The per-second counts of a presenter's frames and bytes.
#pragma once

#include "platform/core/display_driver.h"

#include <QTimer>

#include <cstdint>

// The counts of one presenter, said on standard error once a second from its first
// frame on, where PLIMORA_PRESENT_STATS=1 asks for them (seconds without a frame say 0).
class PresentReport : public FrameCounter {
  public:
    explicit PresentReport(const char* presenter);
    void SetPresenter(const char* presenter) override { presenter_ = presenter; }
    // A frame presented, or (`newFrame` false) more of the same frame, on another output.
    void Count(uint64_t bytes, bool newFrame = true) override;

  private:
    void Say();

    const char* presenter_;
    PresentCounts counts_;
    QTimer second_;
};
