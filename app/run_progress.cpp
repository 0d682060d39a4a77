#include "run_progress.h"

#include <QCoreApplication>
#include <algorithm>
#include <climits>

#include "holding_progress_bar.h"

namespace {

constexpr qint64 kRepaintIntervalMs = 30;

int ToBarValue(std::size_t value) {
    return static_cast<int>(std::min<std::size_t>(value, INT_MAX));
}

}  // namespace

RunProgress::RunProgress(HoldingProgressBar& bar) : bar_(bar) {
    sinceShown_.start();
}

void RunProgress::SetMaximum(std::size_t maximum) {
    const int barMaximum = ToBarValue(maximum);
    position_ = std::min(position_, barMaximum);
    bar_.SetMaximumHoldingPosition(barMaximum);
    Show();
}

void RunProgress::SetPosition(std::size_t position) {
    position_ = ToBarValue(position);
    if (sinceShown_.elapsed() >= kRepaintIntervalMs) {
        Show();
    }
}

void RunProgress::Finish() {
    Show();
}

void RunProgress::Show() {
    bar_.setValue(position_);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    sinceShown_.restart();
}
