/*
 * Runs a foreground server or FUSE daemon as the leader of its own process group, and brings FUSE
 * mounts up and down around it. A caller starts the process, then polls with one of the wait
 * functions, which end early when the process does. The pid is the state they share: a positive
 * value means a child not yet reaped, and reaping it resets the value to -1, which turns later
 * stops into no-ops. Mount helpers ask the kernel and run the system's unmount tools through the
 * shell, and the log's tail serves failure messages.
 */
#include "server_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>
#include <thread>

namespace kestrava::testing {
namespace {

constexpr long kFuseMagic = 0x65735546;

// Port and address are stored in network byte order, as the socket calls expect. Port 0 passes
// through unchanged and lets bind choose a port.
sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

bool PortAccepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const sockaddr_in address = Loopback(port);
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

namespace {

// Polls `ready` every 50 ms for up to `seconds`, giving up once `server` has ended.
template <typename Ready>
bool WaitFor(Ready ready, ServerProcess& server, int seconds) {
    // The steady clock keeps the deadline right even if the wall clock is set during the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (ready()) {
            return true;
        }
        // The condition may have come true between the check above and the end of the process, so
        // it is asked once more before the answer is given.
        if (!server.Running()) {
            return ready();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace

ServerProcess::~ServerProcess() {
    Stop();
}

bool ServerProcess::Start(const std::vector<std::string>& argv, const std::string& log,
                          const std::vector<std::string>& environment) {
    // These pointers borrow the strings of `argv`; the child has its own copy of that memory after
    // fork, so they hold until execvp, which needs the closing null pointer.
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) {
        return false;
    }
    // The child makes itself group leader, so that a signal to -pid reaches it and the helpers it
    // forks. The parent-death signal stays set across an ordinary exec, but goes to this process
    // alone, not to its children.
    if (pid_ == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int null = ::open("/dev/null", O_RDONLY);
        // Appending keeps the output of an earlier start on the same log, as when a share is
        // mounted again after a drop.
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(null, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        for (const std::string& setting : environment) {
            ::putenv(const_cast<char*>(setting.c_str()));
        }
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::setpgid(pid_, pid_);  // also here, so that Stop reaches the group whoever runs first
    // True says only that fork worked. A program that cannot be executed exits with 127 and is
    // noticed by the next Running().
    return true;
}

bool ServerProcess::Running() {
    // Without this guard waitpid(-1) would reap some other child of the tests.
    if (pid_ <= 0) {
        return false;
    }
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        // The leader is gone; what it left in its group is still stopped by Stop.
        ::kill(-pid_, SIGKILL);
        pid_ = -1;
        return false;
    }
    return true;
}

void ServerProcess::Stop() {
    // Negating a pid of 0 would signal the tests' own group, and negating -1 would signal process
    // 1, so neither may get past here.
    if (pid_ <= 0) {
        return;
    }
    ::kill(-pid_, SIGTERM);
    // The group gets 100 waits of 50 ms, about 5 seconds, to go by itself before SIGKILL.
    for (int waited = 0; waited < 100; ++waited) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            ::kill(-pid_, SIGKILL);  // children of the group that ignore SIGTERM
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void ServerProcess::Kill() {
    if (pid_ <= 0) {
        return;
    }
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

// Binding to port 0 makes the kernel pick a port, and getsockname reads which one. The socket is
// closed again so that the server can bind the port itself.
int FreeLocalPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return 0;
    }
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

bool WaitForPort(int port, ServerProcess& server, int seconds) {
    return WaitFor([port] { return PortAccepts(port); }, server, seconds);
}

// statfs describes the file system that holds the path, so before the mount is up it reports the
// one underneath. A mount whose daemon died makes the call fail, which counts as false.
bool IsFuseMount(const std::string& path) {
    struct statfs info {};
    return ::statfs(path.c_str(), &info) == 0 && info.f_type == kFuseMagic;
}

bool WaitForFuseMount(const std::string& path, ServerProcess& daemon, int seconds) {
    return WaitFor([&path] { return IsFuseMount(path); }, daemon, seconds);
}

namespace {

// Whether something is mounted at `path`, alive or not: a mount whose daemon died answers
// ENOTCONN to statfs, so the mount table is asked.
bool IsMountPoint(const std::string& path) {
    std::ifstream mounts("/proc/self/mountinfo");
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        // The fifth field of a mountinfo line is the mount point, after mount id, parent id,
        // device numbers and root.
        std::string id, parent, numbers, root, point;
        fields >> id >> parent >> numbers >> root >> point;
        if (point == path) {
            return true;
        }
    }
    return false;
}

}  // namespace

void DetachDeadFuseMount(const std::string& path) {
    // Taken down lazily, unasked: its daemon can answer nothing.
    const std::string quoted = "'" + path + "'";
    if (std::system(("fusermount3 -u -z " + quoted + " 2>/dev/null").c_str()) != 0) {
        std::system(("umount -l " + quoted + " 2>/dev/null").c_str());
    }
}

void UnmountFuse(const std::string& path) {
    // Every mount at the path, those stacked on each other and those whose daemon died too.
    for (int tries = 0; tries < 8 && IsMountPoint(path); ++tries) {
        const std::string quoted = "'" + path + "'";
        // The lazy way is taken only when both plain unmounts fail, as they do while the mount is
        // busy. The mount table is then read again, for at most eight rounds.
        if (std::system(("fusermount3 -u " + quoted + " 2>/dev/null").c_str()) != 0 &&
            std::system(("umount " + quoted + " 2>/dev/null").c_str()) != 0) {
            DetachDeadFuseMount(path);
        }
    }
}

// The queue holds at most `lines` entries once a line is handled: with 5, a log of seven lines
// leaves the third to the seventh, joined by " | ".
std::string TailOf(const std::string& log, std::size_t lines) {
    std::ifstream in(log);
    std::deque<std::string> last;
    for (std::string line; std::getline(in, line);) {
        last.push_back(line);
        if (last.size() > lines) {
            last.pop_front();
        }
    }
    std::string text;
    for (const std::string& line : last) {
        text += (text.empty() ? "" : " | ") + line;
    }
    return text.empty() ? "(no output)" : text;
}

}  // namespace kestrava::testing
