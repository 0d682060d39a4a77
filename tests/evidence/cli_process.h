// Runs the real kestrava-cli binary with a time limit, so that a hang fails the test instead of
// stalling it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace kestrava::testing {

struct CliOutcome {
    int status = -1;  // exit status; -1 when it did not exit normally
    int signal = 0;   // the signal that ended it, if any
    bool timedOut = false;
    std::string out;
    std::string err;
};

// Runs kestrava-cli with `args`, stdin from /dev/null; kills it after `limit`.
CliOutcome RunCliFor(const std::vector<std::string>& args,
                     std::chrono::seconds limit = std::chrono::seconds(60));

// Runs kestrava-cli under `wrapper` (a program and its arguments before the command line's,
// such as strace), as RunCliFor does.
CliOutcome RunCliUnder(const std::vector<std::string>& wrapper,
                       const std::vector<std::string>& args,
                       std::chrono::seconds limit = std::chrono::seconds(60));

// Starts kestrava-cli with `args`, its output thrown away; the caller waits for or kills it.
pid_t StartCliQuietly(const std::vector<std::string>& args);

}  // namespace kestrava::testing
