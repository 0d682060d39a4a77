// kestrava-cli killed with SIGKILL at random points of a large run with --journal, then
// --undo: every original name is back and no content changed, every time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <thread>

#include "cli_process.h"
#include "environment.h"
#include "temp_directory.h"

namespace kestrava::testing {
namespace {

using Clock = std::chrono::steady_clock;

std::map<std::string, std::string> NamesAndContents(const std::string& directory) {
    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        std::ifstream in(entry.path(), std::ios::binary);
        found[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in),
                                                   std::istreambuf_iterator<char>()};
    }
    return found;
}

std::size_t CountDifferences(const std::map<std::string, std::string>& a,
                             const std::map<std::string, std::string>& b) {
    std::size_t differences = 0;
    for (const auto& [name, content] : a) {
        const auto it = b.find(name);
        differences += it == b.end() || it->second != content ? 1 : 0;
    }
    return differences;
}

TEST(CliKillTest, RunKilledAtRandomPointsIsUndoneCompletely) {
    const std::size_t files = SizeFromEnvironment("KESTRAVA_KILL_FILES", 10'000);
    const std::size_t rounds = SizeFromEnvironment("KESTRAVA_KILL_ROUNDS", 3);
    TempDirectory music;
    TempDirectory journals;
    for (std::size_t i = 0; i < files; ++i) {
        // Every seventh title repeats the one before, so some renames are refused.
        const std::size_t title = i % 7 == 1 ? i - 1 : i;
        const std::string name = std::to_string(1000000 + i).substr(1) + " - Title " +
                                 std::to_string(title) + (i % 50 == 0 ? ".ogg" : ".mp3");
        music.AddFile(name, "content of file " + std::to_string(i));
    }
    const std::map<std::string, std::string> original = NamesAndContents(music.path());

    // A whole run, timed, tells where random kill points may fall; its undo must work too.
    const std::string fullJournal = journals.PathOf("full");
    const auto start = Clock::now();
    const CliOutcome full = RunCliFor({"--quiet", "--journal", fullJournal, music.path()});
    const auto runTime = Clock::now() - start;
    ASSERT_EQ(full.status, 1) << full.err;  // the collisions are not renamed
    ASSERT_NE(NamesAndContents(music.path()), original);
    ASSERT_EQ(RunCliFor({"--quiet", "--undo", fullJournal}).status, 0);
    ASSERT_EQ(NamesAndContents(music.path()), original);

    std::mt19937 random(static_cast<unsigned>(Clock::now().time_since_epoch().count()));
    const auto limit = std::chrono::duration_cast<std::chrono::microseconds>(runTime).count();
    for (std::size_t round = 0; round < rounds; ++round) {
        const std::string journal = journals.PathOf("round" + std::to_string(round));
        const auto delay = std::chrono::microseconds(random() % (limit + 1));
        const pid_t cli = StartCliQuietly({"--quiet", "--journal", journal, music.path()});
        std::this_thread::sleep_for(delay);
        ::kill(cli, SIGKILL);
        ::waitpid(cli, nullptr, 0);

        const std::size_t changed = CountDifferences(original, NamesAndContents(music.path()));
        if (std::filesystem::exists(journal)) {
            const CliOutcome undo = RunCliFor({"--quiet", "--undo", journal});
            // Killed while writing the journal's first lines, before any rename: such a
            // journal may be refused, as long as there is nothing to undo.
            // Killed while writing a batch's lines, it ends in a line cut short: undo cannot
            // tell that from a journal that lost its later lines, says so and exits 1 (the names
            // are all checked below).
            const bool cutShort = undo.err.find("its last line was cut short") != std::string::npos;
            if (!(changed == 0 && undo.status == 2)) {
                EXPECT_EQ(undo.status, cutShort ? 1 : 0) << undo.out << undo.err;
                EXPECT_EQ(RunCliFor({"--quiet", "--undo", journal}).status, cutShort ? 1 : 0)
                    << "a second undo";
            }
        }
        std::cout << "kill round " << round + 1 << ": killed after " << delay.count() << " us of a "
                  << limit << " us run, " << changed << " of " << files << " names changed by then"
                  << std::endl;
        const std::map<std::string, std::string> now = NamesAndContents(music.path());
        ASSERT_EQ(now.size(), original.size());
        ASSERT_EQ(CountDifferences(original, now), 0u) << "after round " << round + 1;
    }
}

}  // namespace
}  // namespace kestrava::testing
