// Where to kill a run so that every step of a rename fallback is cut once: read from an strace
// log of the same run, each point is the n-th call of one system call, for
// `strace --inject=<syscall>:signal=KILL:when=<n>`, which kills on entry, before the call runs.
#pragma once

#include <string>
#include <vector>

namespace kestrava::testing {

// The system calls a rename and its fallbacks are made of (a placeholder is created by openat
// with O_EXCL, or mkdirat), as `strace -e trace=` takes them.
inline constexpr const char* kRenameCalls = "renameat2,renameat,linkat,unlinkat,mkdirat,openat";

struct KillPoint {
    std::string syscall;
    int when = 0;            // the n-th call of `syscall` by its thread, from 1
    std::string before;      // the call the kill prevents, as strace showed it
    std::string after;       // the rename step before it, or empty at the start
    std::string transition;  // "linkat ok -> unlinkat ok"
};

// One kill point for each kind of step that follows another kind in the log of
// `strace -f -qq -e trace=kRenameCalls`: the first time it happens. Steps are the renames,
// links, unlinks and the exclusive creates of relative names (absolute ones are the journal's).
// At most `limit` such points, then the last step of all.
std::vector<KillPoint> KillPointsFromTrace(const std::string& straceLog, std::size_t limit);

}  // namespace kestrava::testing
