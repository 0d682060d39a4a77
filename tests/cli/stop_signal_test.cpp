// A signal stops kestrava-cli as the window's stop does: the renames in flight finish and are
// journaled, the summary says what was not reached, and the status tells the signal.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "journal/journal.h"
#include "journal/undo.h"
#include "temp_directory.h"

// Runs the real program in its own process and checks that a signal ends it in good order. Each
// case fills a directory, spawns kestrava-cli on it with a journal, waits for that journal to
// grow, sends one signal and reaps the process. The exit status, the captured output and the
// journal are judged only after waitpid has returned, when the child writes no more. An undo
// inside the test process must then bring the names back.
extern char** environ;

namespace kestrava {
namespace {

using testing::TempDirectory;

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Starts kestrava-cli with `args`, its output into files of `home`.
pid_t Start(const TempDirectory& home, std::vector<std::string> args) {
    // The program path goes in before any pointer is taken: a later insert could move the strings
    // and leave argv pointing at freed memory.
    args.insert(args.begin(), KESTRAVA_CLI_PATH);
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, home.PathOf("out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, home.PathOf("err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number and leaves pid without meaning on failure, so the
    // caller gets -1 and its check for a pid above 0 stops the test.
    return error == 0 ? pid : -1;
}

TEST(CliStopSignal, EndsTheRunAfterTheRenamesInFlightWithItsSummary) {
    const struct {
        int signal;
        // The shell's convention of 128 plus the signal number: SIGINT is 2, so 130.
        int status;
    } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        TempDirectory home;
        TempDirectory music;
        constexpr int kFiles = 20000;
        for (int i = 0; i < kFiles; ++i) {
            const std::string number = std::to_string(i);
            // For i = 12 this gives "012 - Song 12.mp3"; the number in the title keeps the names
            // distinct once the leading one is gone.
            std::string name("0");
            name.append(number).append(" - Song ").append(number).append(".mp3");
            music.AddFile(name);
        }
        const std::string journalPath = home.PathOf("run.journal");
        const pid_t pid = Start(home, {"--journal", journalPath, music.path()});
        ASSERT_GT(pid, 0);
        // Once the journal holds the plan, renames are under way.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // A journal that stays small for 60 seconds ends the wait too; the signal is then sent all
        // the same and the checks below decide.
        while (ReadAll(journalPath).size() < 4096 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ::kill(pid, c.signal);
        int wait = 0;
        ASSERT_EQ(::waitpid(pid, &wait, 0), pid);
        // Death by the signal's default action would fail here; the expected status has to come
        // from the program exiting by itself.
        ASSERT_TRUE(WIFEXITED(wait)) << "ended by a signal at once";
        EXPECT_EQ(WEXITSTATUS(wait), c.status) << ReadAll(home.PathOf("err"));
        EXPECT_NE(ReadAll(home.PathOf("out")).find("not reached"), std::string::npos)
            << ReadAll(home.PathOf("out")).substr(0, 2000);

        // The journal is whole, and undo puts every name back.
        Journal journal;
        ASSERT_EQ(ReadJournal(journalPath, journal).problem, JournalProblem::None);
        EXPECT_TRUE(journal.ended);
        EXPECT_FALSE(journal.endsInPartialLine);
        const UndoReport undone = UndoJournal(SystemFileSystem(), journal);
        EXPECT_EQ(undone.count(UndoOutcome::NotRestored), 0U);
        EXPECT_EQ(music.Names().size(), static_cast<std::size_t>(kFiles));
        EXPECT_TRUE(music.Names().count("00 - Song 0.mp3") == 1);
    }
}

}  // namespace
}  // namespace kestrava
