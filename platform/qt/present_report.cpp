#include "platform/qt/present_report.h"

#include <cstdio>

namespace {

// The counts are said once a second.
constexpr int kReportIntervalMs = 1000;

} // namespace

PresentReport::PresentReport(const char* presenter) : presenter_(presenter) {
    // A second to the millisecond: Qt would let a coarse timer of a second run 5% early
    // or late, and the frames it counts with it.
    second_.setTimerType(Qt::PreciseTimer);
    second_.setInterval(kReportIntervalMs);
    QObject::connect(&second_, &QTimer::timeout, [this] { Say(); });
}

void PresentReport::Count(uint64_t bytes, bool newFrame) {
    if (!PresentStatsWanted()) {
        return;
    }
    counts_.frames += newFrame ? 1 : 0;
    counts_.bytes += bytes;
    if (!second_.isActive()) {
        second_.start();
    }
}

void PresentReport::Say() {
    std::fputs(PresentStatsLine(presenter_, counts_).c_str(), stderr);
    std::fflush(stderr);
    counts_ = PresentCounts{};
}
