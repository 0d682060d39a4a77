/*
 * Draws a progress line that is rewritten in place. SetPosition adds up the work done and redraws
 * only once the next draw time has come, so a short run shows nothing. Clear, which the destructor
 * also calls, wipes the line.
 */
#include "progress_bar.h"

#include <algorithm>
#include <string>

namespace kestrava::cli {
namespace {
constexpr std::chrono::milliseconds kRedrawInterval(100);
constexpr std::size_t kBarWidth = 30;
}  // namespace

ProgressBar::ProgressBar(std::FILE* terminal, std::chrono::milliseconds delay)
    : terminal_(terminal), start_(Clock::now()), nextDraw_(start_ + delay) {}

ProgressBar::~ProgressBar() {
    Clear();
}

void ProgressBar::SetMaximum(std::size_t maximum) {
    maximum_ = maximum;
    position_ = std::min(position_, maximum_);
}

void ProgressBar::SetPosition(std::size_t position) {
    if (position > position_) {
        // Only forward steps count, so going back to 0 for the next mask keeps the total: 0 to 10,
        // back to 0, then to 5 gives 15.
        done_ += position - position_;
    }
    position_ = position;
    const Clock::time_point now = Clock::now();
    if (now >= nextDraw_) {
        Draw(now);
        nextDraw_ = now + kRedrawInterval;
    }
}

void ProgressBar::Draw(Clock::time_point now) {
    // The division rounds down: 45 of 120 gives 45 * 30 / 120 = 11 marks. A maximum of 0 leaves
    // the bar empty.
    const std::size_t filled = maximum_ == 0 ? 0 : position_ * kBarWidth / maximum_;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? static_cast<double>(done_) / seconds : 0;
    const std::string bar = std::string(filled, '#') + std::string(kBarWidth - filled, '.');
    // "\r" and erase-to-end-of-line redraw in place.
    std::fprintf(terminal_, "\r[%s] %zu/%zu  %.0f/s\x1b[K", bar.c_str(), position_, maximum_, rate);
    std::fflush(terminal_);
    drawn_ = true;
}

void ProgressBar::Clear() {
    if (drawn_) {
        std::fputs("\r\x1b[K", terminal_);
        std::fflush(terminal_);
        drawn_ = false;
    }
}

}  // namespace kestrava::cli
