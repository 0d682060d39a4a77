// A progress bar with count and rate on a terminal, for runs that take more than a moment.
#pragma once

#include <chrono>
#include <cstdio>

namespace kestrava::cli {

class ProgressBar {
public:
    // Draws on `terminal` (standard error); nothing is drawn before `delay` has passed, and
    // then at most ten times a second.
    explicit ProgressBar(std::FILE* terminal,
                         std::chrono::milliseconds delay = std::chrono::milliseconds(300));
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void SetMaximum(std::size_t maximum);
    void SetPosition(std::size_t position);
    // Wipes the bar so that the lines that follow start on a clean line.
    void Clear();

private:
    using Clock = std::chrono::steady_clock;
    void Draw(Clock::time_point now);

    std::FILE* terminal_;
    Clock::time_point start_;
    Clock::time_point nextDraw_;
    std::size_t maximum_ = 0;
    std::size_t position_ = 0;
    std::size_t done_ = 0;  // entries handled in the whole run, across masks, for the rate
    bool drawn_ = false;
};

}  // namespace kestrava::cli
