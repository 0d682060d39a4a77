// The window's progress bar: a QProgressBar whose position stays within its range when the
// maximum changes, as the rename run expects (QProgressBar itself resets a position that falls
// outside a new range).
#pragma once

#include <QProgressBar>

class HoldingProgressBar : public QProgressBar {
    Q_OBJECT

public:
    using QProgressBar::QProgressBar;

    // Sets the maximum, first pulling the position down to it where it lies beyond.
    void SetMaximumHoldingPosition(int maximum);

protected:
    // An empty range (a run whose last mask met nothing ends on 0..0) shows an empty bar:
    // QProgressBar would show its animated busy indicator, as if the run still worked.
    void paintEvent(QPaintEvent* event) override;
};
