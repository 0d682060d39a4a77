/*
 * Lowers the position along with the maximum and draws an empty range as an empty bar.
 */
#include "holding_progress_bar.h"

#include <QStyleOptionProgressBar>
#include <QStylePainter>
#include <algorithm>

void HoldingProgressBar::SetMaximumHoldingPosition(int maximum) {
    maximum = std::max(maximum, minimum());
    // From 80 of 100, a new maximum of 50 gives first 50 of 100, then 50 of 50.
    if (value() > maximum) {
        setValue(maximum);
    }
    setMaximum(maximum);
}

void HoldingProgressBar::paintEvent(QPaintEvent* event) {
    if (minimum() != maximum()) {
        QProgressBar::paintEvent(event);
        return;
    }
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    // One step with none done, for this drawing only; the bar's own range stays empty.
    option.maximum = option.minimum + 1;
    option.progress = option.minimum;
    QStylePainter(this).drawControl(QStyle::CE_ProgressBar, option);
}
