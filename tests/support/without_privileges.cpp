/*
 * Gets the text of some work done as an ordinary user: directly when the process is not root, else
 * from a forked child that gives up root and writes the text to a pipe. The parent accepts the
 * text only if the child exited with 0, so a partly written answer is dropped.
 */
#include "without_privileges.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kestrava::testing {
namespace {

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    // write may take fewer bytes than offered, so it goes on from where the last one stopped.
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

std::string ReadAll(int fd) {
    std::string bytes;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

}  // namespace

std::string AnswerWithoutPrivileges(const std::function<std::string()>& work) {
    if (::geteuid() != 0) {
        return work();
    }
    int channel[2];
    if (::pipe(channel) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return {};
    }
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t user = nobody != nullptr ? nobody->pw_uid : 65534;
    const gid_t group = nobody != nullptr ? nobody->pw_gid : 65534;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // The user changes last: once setuid has given up root, the process may no longer change
        // its groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0) {
            ::_exit(1);
        }
        ::_exit(WriteAll(channel[1], work()) ? 0 : 1);
    }
    ::close(channel[1]);
    // Read before waiting, or a child with more text than the pipe holds would never exit.
    std::string answer = ReadAll(channel[0]);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the child that dropped root failed";
        return {};
    }
    return answer;
}

}  // namespace kestrava::testing
