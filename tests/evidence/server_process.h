// Servers and FUSE daemons the evidence tests start themselves: each runs in the foreground in
// a process group of its own, is told to stop should the tests die first, and is stopped (the
// whole group) when its owner goes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kestrava::testing {

class ServerProcess {
public:
    ServerProcess() = default;
    // Stops the whole process group: SIGTERM, then SIGKILL if it does not go.
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts `argv` with `environment` ("NAME=value") added, output to `log`; false when it
    // cannot be started at all.
    bool Start(const std::vector<std::string>& argv, const std::string& log,
               const std::vector<std::string>& environment = {});
    // Whether it is still running (reaps it once it ended).
    bool Running();
    void Stop();
    // Ends it at once (SIGKILL to its group), as a crash would.
    void Kill();

private:
    pid_t pid_ = -1;
};

// A free TCP port on 127.0.0.1 at the time of asking; 0 when none can be had.
int FreeLocalPort();

// Whether something accepts connections on 127.0.0.1:`port` now.
bool PortAccepts(int port);

// Waits up to `seconds` for something to accept connections on 127.0.0.1:`port`, while
// `server` still runs.
bool WaitForPort(int port, ServerProcess& server, int seconds);

// Whether `path` is the root of a FUSE mount.
bool IsFuseMount(const std::string& path);

// Waits up to `seconds` for a FUSE mount at `path`, while `daemon` still runs.
bool WaitForFuseMount(const std::string& path, ServerProcess& daemon, int seconds);

// Takes down the FUSE mount at `path` whose daemon is gone (it answers ENOTCONN).
void DetachDeadFuseMount(const std::string& path);

// Unmounts a FUSE mount at `path`, lazily if it is busy; nothing when nothing is mounted there.
void UnmountFuse(const std::string& path);

// The last lines of a log file, for a skip message that says why a server did not come up.
std::string TailOf(const std::string& log, std::size_t lines = 5);

}  // namespace kestrava::testing
