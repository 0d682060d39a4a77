/*
 * Forks a child that leaves the shared mount namespace, runs a mount step and then the work, and
 * sends the resulting text to the parent through a pipe. The child's exit status decides whether
 * the parent returns that text, returns nothing or throws. The read-only variant just supplies a
 * bind mount as the mount step.
 */
#include "read_only_mount.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace kestrava::testing {
namespace {

// Differs from the 0 and 1 the child exits with after the work, so a refused mount is not taken
// for failed work.
constexpr int kNoMount = 77;

}  // namespace

std::optional<std::string> InReadOnlyMount(const std::string& path,
                                           const std::function<std::string()>& work) {
    return InOwnMounts(
        [&] {
            // Bound onto itself first: the remount needs a mount point at this path, and Linux
            // ignores MS_RDONLY on the call that makes the bind.
            return ::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                   ::mount(nullptr, path.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                           nullptr) == 0;
        },
        work);
}

std::optional<std::string> InOwnMounts(const std::function<bool()>& mount,
                                       const std::function<std::string()>& work) {
    if (::geteuid() != 0) {
        return std::nullopt;
    }
    int channel[2];
    if (::pipe(channel) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        ::close(channel[0]);
        // The tree is made private before mount() runs; with shared propagation the new mounts
        // would show up in the parent's namespace too.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 || !mount()) {
            ::_exit(kNoMount);
        }
        const std::string result = work();
        const bool written = ::write(channel[1], result.data(), result.size()) ==
                             static_cast<ssize_t>(result.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(channel[1]);
    std::string result;
    char buffer[256];
    // Drained before waitpid, so a child blocked on a full pipe can finish.
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        result.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kNoMount) {
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("the child in its own mounts failed");
    }
    return result;
}

}  // namespace kestrava::testing
