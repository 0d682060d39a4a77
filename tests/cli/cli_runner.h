// Runs the real kestrava-cli binary, as a user or a script would.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kestrava::testing {

struct CliResult {
    int status = -1;  // the exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs kestrava-cli with `args` (stdin from /dev/null) and waits for it to end.
CliResult RunCli(const std::vector<std::string>& args);

// The same with its output written to the file at `path` (such as /dev/full); `out` stays empty.
CliResult RunCliWritingTo(const std::string& path, const std::vector<std::string>& args);

// Starts kestrava-cli with `args`, its output thrown away; the caller waits for it.
pid_t StartCli(const std::vector<std::string>& args);

// "a", "b c" -> "kestrava-cli a 'b c'", for failure messages.
std::string CommandLine(const std::vector<std::string>& args);

}  // namespace kestrava::testing
