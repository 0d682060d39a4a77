/*
 * Shows one temporary directory at another through a bindfs child process, for as long as the
 * object lives. The constructor checks its needs first, then starts the child and polls until the
 * mount appears; a failed step leaves its reason in whyNot_. The destructor unmounts before it
 * stops the child.
 */
#include "bindfs_mount.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace kestrava::testing {
namespace {

constexpr long kFuseMagic = 0x65735546;

bool IsFuse(const std::string& path) {
    struct statfs info {};
    return ::statfs(path.c_str(), &info) == 0 && info.f_type == kFuseMagic;
}

bool Run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

}  // namespace

BindfsMount::BindfsMount() {
    if (::geteuid() != 0) {
        whyNot_ = "needs root";
        return;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        whyNot_ = "/dev/fuse is missing";
        return;
    }
    if (!Run("command -v bindfs >/dev/null 2>&1")) {
        whyNot_ = "bindfs is not installed";
        return;
    }
    daemon_ = ::fork();
    if (daemon_ == 0) {
        // In the foreground, and told to stop (which unmounts) should the tests die first.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::execlp("bindfs", "bindfs", "-f", "--no-allow-other", source_.path().c_str(),
                 mountPoint_.path().c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Waits at most 100 times 50 ms, about 5 seconds, and less if the child exits.
    for (int waited = 0; waited < 100 && !mounted_; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        mounted_ = IsFuse(mountPoint_.path());
        int status = 0;
        if (!mounted_ && daemon_ > 0 && ::waitpid(daemon_, &status, WNOHANG) == daemon_) {
            // The child is already reaped, so the destructor must not signal this pid, which may
            // be reused.
            daemon_ = -1;
            break;
        }
    }
    if (!mounted_) {
        whyNot_ = "bindfs could not mount (no FUSE in this environment?)";
    }
}

BindfsMount::~BindfsMount() {
    // Asks the system rather than mounted_, so a mount that came up after the wait ended is undone
    // too.
    if (IsFuse(mountPoint_.path()) &&
        !Run("fusermount3 -u '" + mountPoint_.path() + "' 2>/dev/null")) {
        Run("umount -l '" + mountPoint_.path() + "' 2>/dev/null");
    }
    if (daemon_ > 0) {
        ::kill(daemon_, SIGTERM);
        ::waitpid(daemon_, nullptr, 0);
    }
}

}  // namespace kestrava::testing
