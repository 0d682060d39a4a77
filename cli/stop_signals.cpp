#include "stop_signals.h"

#include <csignal>
#include <initializer_list>

namespace kestrava::cli {
namespace {

volatile std::sig_atomic_t received = 0;

extern "C" void NoteStop(int signal) {
    received = signal;
}

}  // namespace

void StopOnSignals() {
    struct sigaction action {};
    action.sa_handler = NoteStop;
    sigemptyset(&action.sa_mask);
    // Caught once: the same signal again finds its default at work and ends the program.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
}

void DefaultSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        std::signal(signal, SIG_DFL);
    }
    if (received != 0) {
        std::raise(received);
    }
}

int StopSignal() {
    return received;
}

}  // namespace kestrava::cli
