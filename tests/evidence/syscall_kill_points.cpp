/*
 * Turns an strace log into a short list of calls at which to kill a repeated run. Each matching
 * line is counted by thread and system call, then reduced to a step such as "linkat ok"; calls
 * that are no step are counted but otherwise skipped. A step and the one before it form a
 * transition, and the first sight of a transition becomes a kill point. The final step is added at
 * the end if it is not already the last point.
 */
#include "syscall_kill_points.h"

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <utility>

namespace kestrava::testing {
namespace {

// "ok", or the errno name strace shows ("EINVAL").
std::string ResultOf(const std::string& line) {
    // "= 0" gives "ok" and "= -1 EEXIST (File exists)" gives "EEXIST". A call cut off as
    // unfinished has no result on its line and gives "?".
    static const std::regex result(R"(\) += (-?\w+)(?: (E[A-Z0-9]+))?)");
    std::smatch match;
    if (!std::regex_search(line, match, result)) {
        return "?";
    }
    return match[2].matched ? match[2].str() : "ok";
}

// The step's kind, or empty for a call that is no step of a rename.
std::string StepOf(const std::string& syscall, const std::string& arguments,
                   const std::string& result) {
    if (syscall == "openat") {
        // Matches arguments like `AT_FDCWD, "a.txt", O_WRONLY|O_CREAT|O_EXCL`. A path starting
        // with '/' or an open without O_EXCL yields no step.
        static const std::regex relativeExclusive(R"(^[^,]+, "[^/][^"]*", [^)]*O_EXCL)");
        return std::regex_search(arguments, relativeExclusive) ? "openat(O_EXCL) " + result
                                                               : std::string();
    }
    if (syscall == "unlinkat" && arguments.find("AT_REMOVEDIR") != std::string::npos) {
        return "unlinkat(AT_REMOVEDIR) " + result;
    }
    return syscall + " " + result;
}

}  // namespace

std::vector<KillPoint> KillPointsFromTrace(const std::string& straceLog, std::size_t limit) {
    static const std::regex call(R"(^(\d+) +([a-z0-9_]+)\((.*)$)");
    std::ifstream in(straceLog);
    std::map<std::pair<std::string, std::string>, int> calls;  // (thread, syscall) -> count
    std::set<std::string> seen;
    std::vector<KillPoint> points;
    std::string previousStep = "start";
    std::string previousLine;
    KillPoint last;
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        if (!std::regex_match(line, match, call)) {
            continue;  // "<... resumed>" halves, exits and signals
        }
        const std::string syscall = match[2];
        // Counted before the step is judged, because strace counts calls that are no step too:
        // after two plain openat calls in a thread, its exclusive one is number 3.
        const int when = ++calls[{match[1], syscall}];
        const std::string step = StepOf(syscall, match[3], ResultOf(line));
        if (step.empty()) {
            continue;
        }
        const std::string transition = previousStep + " -> " + step;
        last = {syscall, when, line.substr(match.position(2)), previousLine, transition};
        // With the steps linkat, unlinkat, linkat, unlinkat, the second "linkat ok -> unlinkat ok"
        // is already in the set and adds nothing. Once the limit is reached the loop still runs
        // on, to keep `last` current.
        if (points.size() < limit && seen.insert(transition).second) {
            points.push_back(last);
        }
        previousStep = step;
        previousLine = line.substr(match.position(2));
    }
    // The last step too: the entries renamed last (folders, rivals) are reached by no other.
    if (!last.syscall.empty() && (points.empty() || points.back().syscall != last.syscall ||
                                  points.back().when != last.when)) {
        // This point comes on top of the limit, so a limit of 3 can return 4 points.
        points.push_back(last);
    }
    return points;
}

}  // namespace kestrava::testing
