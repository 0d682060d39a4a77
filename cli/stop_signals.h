// SIGINT, SIGTERM and SIGHUP stop a run as the window's stop does: no new rename starts, those in
// flight finish and are journaled, and the summary says what the run did not reach. A second
// signal of the same kind ends the program at once (the journal stays as after a kill).
#pragma once

namespace kestrava::cli {

// Catches the three signals from now on, once each.
void StopOnSignals();

// Gives the three signals their default action again, for work no stop applies to (a count, an
// undo); one that came meanwhile takes effect now.
void DefaultSignals();

// The signal that asked for a stop, or 0.
int StopSignal();

// The exit status for a run stopped by `signal`: 128 + its number, as the shell reports it.
inline int ExitStatusForSignal(int signal) {
    return 128 + signal;
}

}  // namespace kestrava::cli
