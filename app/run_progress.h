// Shows a rename run's progress on the window's bar while the run works on the GUI thread.
#pragma once

#include <QElapsedTimer>

#include "run_observer.h"

class HoldingProgressBar;

// Moves the bar and lets the window repaint every few dozen milliseconds, not per entry: a run
// over 100,000 entries keeps the screen alive without paying for 100,000 repaints. User input
// waits until the run ends.
class RunProgress : public kestrava::RunObserver {
public:
    explicit RunProgress(HoldingProgressBar& bar);

    void SetMaximum(std::size_t maximum) override;
    void SetPosition(std::size_t position) override;
    // Shows the last position; call once the run has ended.
    void Finish();

private:
    void Show();

    HoldingProgressBar& bar_;
    QElapsedTimer sinceShown_;
    int position_ = 0;
};
