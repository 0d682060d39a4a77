// kestrava-cli given hostile arguments and hostile journals: a clear message and exit status
// 2, nothing touched, no crash, no hang, and no raw control byte on the terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli_process.h"
#include "temp_directory.h"

namespace kestrava::testing {
namespace {

// Runs the command-line program as a child process with arguments it must turn down and checks how
// it ends and what it leaves behind. The fixture keeps the two tracks a run would rename apart
// from the journals and other files used as arguments. Three tests feed tables of argument lists
// to one shared check, and since a refusal changes nothing, the cases of a table can follow each
// other on the same directories. The last test lets a real run succeed, edits its journal and
// checks where undo leaves the files.
class CliHostileArgumentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        music_.AddFile("01 - Intro.mp3");
        music_.AddFile("02 - Outro.mp3");
        other_.AddFile("existing journal", "kestrava-journal 1\n");
        // The length is given because the first byte is NUL, where a plain C string would end.
        other_.AddFile("not a journal", std::string("\x00\xff garbage\n\x1b[2J", 16));
        other_.AddFile("empty");
    }

    // Runs the program and checks what every refusal must look like.
    void ExpectRefused(const std::vector<std::string>& args, int status = 2) {
        SCOPED_TRACE(testing::Describe({args.begin(), args.end()}));
        const CliOutcome outcome = RunCliFor(args, std::chrono::seconds(30));
        // A hang shows up here as a timeout after 30 seconds, and a crash on the next line as a
        // signal.
        EXPECT_FALSE(outcome.timedOut);
        EXPECT_EQ(outcome.signal, 0);
        EXPECT_EQ(outcome.status, status) << outcome.err;
        EXPECT_FALSE(outcome.err.empty());
        EXPECT_EQ(outcome.err.find('\x1b'), std::string::npos) << outcome.err;
        // Both names carry a track number that a run strips, so a run that started despite the
        // refusal would show here.
        EXPECT_EQ(music_.Names(), (std::set<std::string>{"01 - Intro.mp3", "02 - Outro.mp3"}));
    }

    TempDirectory music_;
    TempDirectory other_;
};

TEST_F(CliHostileArgumentsTest, BadUsageIsRefused) {
    const std::string dir = music_.path();
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus", dir},
        {"--type", "flac", dir},
        {"--type"},
        {"--type", "", dir},
        {"--mask", "", dir},
        {"--type", "mp3", "--mask", "*.mp3", dir},
        {"--dry-run", "--journal", other_.PathOf("new"), dir},
        {"--count", "--dry-run", dir},
        {"--undo", other_.PathOf("existing journal"), dir},
        {"--undo", other_.PathOf("existing journal"), "--dry-run"},
        {"--journal", "", dir},
        {"--undo", ""},
        {dir, dir},
        {"-\x1b[2J", dir},
        {std::string("--type=\x1b]0;owned\x07"), dir},
    };
    for (const auto& args : cases) {
        ExpectRefused(args);
    }
}

TEST_F(CliHostileArgumentsTest, UnusableDirectoriesAreRefused) {
    // The 5000-byte name is over Linux's limits for both a name (255) and a path (4096).
    const std::vector<std::vector<std::string>> cases = {
        {""},
        {"/nonexistent/kestrava"},
        {other_.PathOf("empty")},
        {std::string(5000, 'a')},
        {"/nonexistent/\x1b[2J\xff\n"},
        {"--journal", other_.PathOf("new"), "/nonexistent/kestrava"},
    };
    for (const auto& args : cases) {
        ExpectRefused(args);
    }
}

TEST_F(CliHostileArgumentsTest, JournalsThatCannotBeUsedAreRefused) {
    const std::string dir = music_.path();
    const std::vector<std::vector<std::string>> cases = {
        {"--journal", other_.PathOf("existing journal"), dir},  // never replaced
        {"--journal", "/nonexistent/kestrava/journal", dir},
        {"--journal", other_.path(), dir},
        {"--undo", "/nonexistent/kestrava/journal"},
        {"--undo", other_.PathOf("not a journal")},
        {"--undo", other_.PathOf("empty")},
        {"--undo", other_.path()},
    };
    for (const auto& args : cases) {
        ExpectRefused(args);
    }
    EXPECT_EQ(other_.ContentOf("existing journal"), "kestrava-journal 1\n");
}

// Two lowercase digits per byte, high half first: "../" becomes "2e2e2f". The loop variable is
// unsigned so that bytes from 0x80 up don't give a negative index.
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (const unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

TEST_F(CliHostileArgumentsTest, ForgedJournalCannotMoveFilesOutOfTheDirectory) {
    // A real run's journal, then its old names pointed outside the directory.
    const std::string journal = other_.PathOf("journal");
    ASSERT_EQ(RunCliFor({"--quiet", "--journal", journal, music_.path()}).status, 0);
    // Built from the temporary directory's own name: for /tmp/abc, the forged "../abc-escaped.mp3"
    // would land at /tmp/abc-escaped.mp3.
    const std::string outside =
        std::filesystem::path(music_.path()).filename().string() + "-escaped";
    const std::string parent = std::filesystem::path(music_.path()).parent_path().string();
    // A destructor does the removal so that it also happens when an ASSERT below returns early.
    struct RemoveEscaped {
        std::string path;
        ~RemoveEscaped() { std::filesystem::remove(path); }
    } removeEscaped{parent + "/" + outside + ".mp3"};
    std::string text = other_.ContentOf("journal");
    // One forged name climbs out through "..", the other is an absolute path.
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"01 - Intro.mp3", "../" + outside + ".mp3"},
          {"02 - Outro.mp3", "/" + outside + ".mp3"}}) {
        const std::size_t at = text.find(Hex(from));
        // Without a match the journal would go unforged and the test would prove nothing.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, Hex(from).size(), Hex(to));
    }
    TempDirectory forged;
    forged.AddFile("journal", text);

    const CliOutcome outcome = RunCliFor({"--undo", forged.PathOf("journal")});

    EXPECT_EQ(outcome.signal, 0);
    EXPECT_NE(outcome.status, 0) << outcome.out;
    // Both files still bear the names the run gave them.
    EXPECT_EQ(music_.Names(), (std::set<std::string>{"Intro.mp3", "Outro.mp3"}));
    EXPECT_FALSE(std::filesystem::exists(removeEscaped.path));
    EXPECT_FALSE(std::filesystem::exists("/" + outside + ".mp3"));
    std::filesystem::remove("/" + outside + ".mp3");
}

}  // namespace
}  // namespace kestrava::testing
