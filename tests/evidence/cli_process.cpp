/*
 * Forks a child that execs the command line, and collects what it writes and how it ends. A timed
 * run gives the child two pipes, polls both until each reaches end of file or the deadline passes,
 * and then reaps it. A quiet start shares the same fork step but returns the pid at once, with no
 * deadline and no reaping.
 */
#include "cli_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace kestrava::testing {
namespace {

// `wrapper`, then kestrava-cli, then `args`.
std::vector<char*> Argv(std::vector<std::string>& wrapper, std::vector<std::string>& args) {
    // The pointers borrow the strings' own buffers, so both vectors must outlive the exec and stay
    // unchanged until then.
    std::vector<char*> argv;
    for (std::string& arg : wrapper) {
        argv.push_back(arg.data());
    }
    argv.push_back(const_cast<char*>(KESTRAVA_CLI_PATH));
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    return argv;
}

// A negative descriptor sends that stream to /dev/null. When the exec fails, the child exits with
// 127, which the caller sees as an ordinary exit status.
pid_t Spawn(std::vector<std::string> wrapper, std::vector<std::string> args, int outFd, int errFd) {
    std::vector<char*> argv = Argv(wrapper, args);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(outFd >= 0 ? outFd : null, STDOUT_FILENO);
        ::dup2(errFd >= 0 ? errFd : null, STDERR_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

}  // namespace

CliOutcome RunCliFor(const std::vector<std::string>& args, std::chrono::seconds limit) {
    return RunCliUnder({}, args, limit);
}

CliOutcome RunCliUnder(const std::vector<std::string>& wrapper,
                       const std::vector<std::string>& args, std::chrono::seconds limit) {
    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        return {};
    }
    // The parent must close its write ends after the fork, or the reads below would never see end
    // of file.
    const pid_t pid = Spawn(wrapper, args, out[1], err[1]);
    ::close(out[1]);
    ::close(err[1]);

    CliOutcome outcome;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&outcome.out, &outcome.err};
    int open = 2;
    while (open > 0) {
        // Rounds down to whole milliseconds: with 0.9 ms left the count is 0, which already counts
        // as timed out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            outcome.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP)) != 0) {
                char buffer[4096];
                const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
                if (got > 0) {
                    sinks[i]->append(buffer, static_cast<std::size_t>(got));
                } else {
                    ::close(fds[i].fd);
                    // poll skips negative descriptors, and the cleanup loop below does not close
                    // this one twice.
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
    }
    for (const pollfd& fd : fds) {
        if (fd.fd >= 0) {
            ::close(fd.fd);
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) {
        outcome.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
    return outcome;
}

pid_t StartCliQuietly(const std::vector<std::string>& args) {
    return Spawn({}, args, -1, -1);
}

}  // namespace kestrava::testing
