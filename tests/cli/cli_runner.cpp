/*
 * Starts the program as a child process, waits for it to end and returns its exit status, signal
 * and output. The public runners differ in the wrapper and in where standard output goes; each
 * goes through Run, which calls Spawn, waits, and only then reads the captured files with ReadAll,
 * so the text is complete.
 */
#include "cli_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace kestrava::testing {
namespace {

// Owns the descriptor changes for one spawn, so that they are destroyed also when Spawn throws.
// Copying is off because two copies would destroy the same list.
class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// Starts the program with `args`, under `wrapper` (a program found on the PATH, and its
// arguments) when one is given.
pid_t Spawn(const std::vector<std::string>& wrapper, const std::vector<std::string>& args,
            int outFd, int errFd) {
    // argv needs non-const pointers, so the arguments are copied. It points into these strings, so
    // copies must not change once argv is filled.
    std::vector<std::string> copies(wrapper);
    copies.emplace_back(KESTRAVA_CLI_PATH);
    copies.insert(copies.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : copies) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    // With a wrapper, its first word is what gets started, and the path of kestrava-cli becomes
    // one of its arguments.
    const std::string& program = copies.front();

    SpawnActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(actions.get(), outFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions.get(), errFd, STDERR_FILENO);
    pid_t pid = -1;
    // posix_spawnp returns the error number instead of setting errno.
    if (const int error =
            posix_spawnp(&pid, program.c_str(), actions.get(), nullptr, argv.data(), environ);
        error != 0) {
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(error));
    }
    return pid;
}

std::string ReadAll(std::FILE* file) {
    // The child shares this file's offset, which its writes have moved to the end, so without the
    // rewind nothing would be read.
    std::rewind(file);
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        text.append(buffer, n);
    }
    std::fclose(file);
    return text;
}

// Runs the program with its output to `outFd`, or to a file that is read back when it is -1.
CliResult Run(const std::vector<std::string>& wrapper, const std::vector<std::string>& args,
              int outFd) {
    // Files rather than pipes: the program may write a lot before it exits.
    std::FILE* out = outFd < 0 ? std::tmpfile() : nullptr;
    std::FILE* err = std::tmpfile();
    if ((outFd < 0 && out == nullptr) || err == nullptr) {
        throw std::runtime_error(std::string("tmpfile: ") + std::strerror(errno));
    }
    const pid_t pid = Spawn(wrapper, args, out != nullptr ? fileno(out) : outFd, fileno(err));
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    CliResult result;
    // An exit with code 2 gives status 2 and signal 0; a kill by SIGKILL gives status -1 and
    // signal 9.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    result.out = out != nullptr ? ReadAll(out) : std::string();
    result.err = ReadAll(err);
    return result;
}

}  // namespace

CliResult RunCli(const std::vector<std::string>& args) {
    return Run({}, args, -1);
}

CliResult RunCliUnder(const std::vector<std::string>& wrapper,
                      const std::vector<std::string>& args) {
    return Run(wrapper, args, -1);
}

CliResult RunCliWritingTo(const std::string& path, const std::vector<std::string>& args) {
    // O_CLOEXEC keeps this descriptor out of the child, which gets only the duplicate on its
    // standard output. Without O_CREAT, the path must already exist.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    }
    CliResult result = Run({}, args, fd);
    ::close(fd);
    return result;
}

std::string CommandLine(const std::vector<std::string>& args) {
    std::string text = "kestrava-cli";
    for (const std::string& arg : args) {
        text += arg.find(' ') == std::string::npos ? " " + arg : " '" + arg + "'";
    }
    return text;
}

}  // namespace kestrava::testing
