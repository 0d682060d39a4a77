#include "run_progress.h"

#include <algorithm>
#include <climits>

#include "holding_progress_bar.h"

namespace {

constexpr std::uint64_t kMaximumSet = std::uint64_t{1} << 63;
constexpr std::uint64_t kPositionBits = 0xFFFF'FFFF;

std::uint64_t ToBarValue(std::size_t value) {
    return std::min<std::size_t>(value, INT_MAX);
}

std::uint64_t MaximumOf(std::uint64_t state) {
    return (state & ~kMaximumSet) >> 32;
}

}  // namespace

void RunProgress::SetMaximum(std::size_t maximum) {
    // Writes come one at a time (the run holds a lock where several threads run), so reading
    // and writing apart is safe.
    const std::uint64_t barMaximum = ToBarValue(maximum);
    const std::uint64_t position =
        std::min(state_.load(std::memory_order_relaxed) & kPositionBits, barMaximum);
    state_.store(kMaximumSet | barMaximum << 32 | position, std::memory_order_relaxed);
}

void RunProgress::SetPosition(std::size_t position) {
    const std::uint64_t state = state_.load(std::memory_order_relaxed);
    state_.store((state & ~kPositionBits) | ToBarValue(position), std::memory_order_relaxed);
}

bool RunProgress::StopRequested() {
    return stopRequested();
}

void RunProgress::RequestStop() {
    stop_.store(true);
}

bool RunProgress::stopRequested() const {
    return stop_.load();
}

void RunProgress::ShowOn(HoldingProgressBar& bar) const {
    const std::uint64_t state = state_.load(std::memory_order_relaxed);
    if ((state & kMaximumSet) != 0) {
        bar.SetMaximumHoldingPosition(static_cast<int>(MaximumOf(state)));
    }
    const int position = std::min(static_cast<int>(state & kPositionBits), bar.maximum());
    if (position != bar.value()) {
        bar.setValue(position);
        // The bar itself repaints only once a step covers a whole chunk of its groove; a run
        // shows every move it makes.
        bar.update();
    }
}
