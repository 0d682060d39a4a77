#include "holding_progress_bar.h"

#include <algorithm>

void HoldingProgressBar::SetMaximumHoldingPosition(int maximum) {
    maximum = std::max(maximum, minimum());
    if (value() > maximum) {
        setValue(maximum);
    }
    setMaximum(maximum);
}
