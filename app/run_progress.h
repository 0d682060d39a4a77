// A rename run's progress and its stop, shared between the thread that runs it and the window.
#pragma once

#include <atomic>
#include <cstdint>

#include "run/run_observer.h"

class HoldingProgressBar;

// The run's thread stores the bar's maximum and position in one atomic word, per entry and
// without waiting; the window's thread shows that word on the bar when it repaints, a few dozen
// times a second. A stop asked for on any thread is seen by the run before its next entry.
class RunProgress : public kestrava::RunObserver {
public:
    // The run's thread.
    void SetMaximum(std::size_t maximum) override;
    void SetPosition(std::size_t position) override;
    bool StopRequested() override;

    // Any thread.
    void RequestStop();
    bool stopRequested() const;

    // The window's thread: the last maximum (once the run has set one) and position.
    void ShowOn(HoldingProgressBar& bar) const;

private:
    // Bit 63: a maximum was set; bits 32..62: the maximum; bits 0..31: the position.
    std::atomic<std::uint64_t> state_{0};
    std::atomic<bool> stop_{false};
};
