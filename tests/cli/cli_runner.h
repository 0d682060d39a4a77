// Runs the real kestrava-cli binary, as a user or a script would.
#pragma once

#include <string>
#include <vector>

namespace kestrava::testing {

struct CliResult {
    int status = -1;  // the exit status; -1 when the program did not exit normally
    int signal = 0;   // the signal that ended it, if one did
    std::string out;
    std::string err;
};

// Runs kestrava-cli with `args` (stdin from /dev/null) and waits for it to end.
CliResult RunCli(const std::vector<std::string>& args);

// The same under `wrapper` (a program on the PATH and its arguments, such as strace), which
// throws when the wrapper cannot be started.
CliResult RunCliUnder(const std::vector<std::string>& wrapper,
                      const std::vector<std::string>& args);

// The same with its output written to the file at `path` (such as /dev/full); `out` stays empty.
CliResult RunCliWritingTo(const std::string& path, const std::vector<std::string>& args);

// "a", "b c" -> "kestrava-cli a 'b c'", for failure messages.
std::string CommandLine(const std::vector<std::string>& args);

}  // namespace kestrava::testing
