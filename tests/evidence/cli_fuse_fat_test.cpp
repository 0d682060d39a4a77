// kestrava-cli on exFAT and FAT volumes mounted through FUSE, where neither the no-replace
// rename nor hard links work, so every rename goes over a placeholder, inode numbers are given
// to each spelling looked up and the volume has no identity: undo puts back every name, empty
// files and folders included, also after a kill at a random moment, and the preview agrees with
// the run about names that differ only in case (in any script) and promises no folder rename
// that the file system refuses.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "cli_process.h"
#include "environment.h"
#include "loop_volumes.h"
#include "temp_directory.h"

namespace kestrava::testing {
namespace {

using Clock = std::chrono::steady_clock;

struct FatKind {
    const char* label;
    const char* make;   // makes the file system in the image named after it
    const char* mount;  // mounts a device at a directory named after it
    // How many files one directory may hold: fusefat loses entries once a directory outgrows its
    // first cluster, and refuses to rename a directory over an empty one (EPERM).
    std::size_t files;
    bool renamesDirectories;
    bool takesUnicodeNames;  // fusefat refuses to create a name beyond ASCII (EPERM)
};

void PrintTo(const FatKind& kind, std::ostream* out) {
    *out << kind.label;
}

const FatKind kFatKinds[] = {
    {"exFAT", "mkfs.exfat", "mount.exfat-fuse", 200, true, true},
    {"FAT", "mkfs.vfat", "fusefat -o rw+", 12, false, false},
};

// Names to contents, folders marked by a trailing slash.
std::map<std::string, std::string> NamesAndContents(const std::string& directory) {
    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory()) {
            found[name + "/"] = "";
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        found[name] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    return found;
}

class CliFuseFatTest : public ::testing::TestWithParam<FatKind> {
protected:
    void SetUp() override {
        const FatKind& kind = GetParam();
        work_.AddDirectory("mount");
        const std::string unmounted = volumes_.MountNewFuseVolume(
            work_.PathOf("volume.img"), 64, kind.make, kind.mount, work_.PathOf("mount"));
        if (!unmounted.empty()) {
            GTEST_SKIP() << unmounted;
        }
        music_ = work_.PathOf("mount") + "/music";
        ASSERT_EQ(::mkdir(music_.c_str(), 0755), 0);
    }

    void Add(const std::string& name, const std::string& content) {
        std::ofstream(music_ + "/" + name, std::ios::binary) << content;
    }

    TempDirectory work_;
    LoopVolumes volumes_;
    std::string music_;
};

TEST_P(CliFuseFatTest, UndoPutsBackEmptyFilesAndFolders) {
    Add("01 Empty.mp3", "");
    Add("02 Full.mp3", "x\n");
    Add("03 Empty too.mp3", "");
    ASSERT_EQ(::mkdir((music_ + "/04 Folder").c_str(), 0755), 0);
    const auto before = NamesAndContents(music_);
    const std::string journal = work_.PathOf("run.journal");

    const CliOutcome run = RunCliFor({"--quiet", "--type", "all", "--journal", journal, music_});
    const bool folders = GetParam().renamesDirectories;
    ASSERT_EQ(run.status, folders ? 0 : 1) << run.out << run.err;
    ASSERT_TRUE(std::filesystem::exists(music_ + "/Empty.mp3"));
    const CliOutcome undo = RunCliFor({"--undo", journal});

    EXPECT_EQ(undo.status, 0) << undo.out << undo.err;
    EXPECT_NE(undo.out.find(folders ? "4 restored, 0 already in place, 0 not restored"
                                    : "3 restored, 0 already in place, 0 not restored"),
              std::string::npos)
        << undo.out;
    EXPECT_EQ(NamesAndContents(music_), before);
}

TEST_P(CliFuseFatTest, PreviewAgreesWithTheRunAboutNamesThatDifferOnlyInCase) {
    Add("SONG.mp3", "one");
    Add("01 song.mp3", "two");

    const CliOutcome preview = RunCliFor({"--dry-run", music_});
    const CliOutcome run = RunCliFor({music_});

    EXPECT_NE(preview.out.find("'01 song.mp3': would not be renamed to 'song.mp3'"),
              std::string::npos)
        << preview.out;
    EXPECT_NE(run.out.find("'01 song.mp3': not renamed to 'song.mp3'"), std::string::npos)
        << run.out;
    EXPECT_EQ(preview.status, run.status);
}

TEST_P(CliFuseFatTest, PreviewAgreesWithTheRunAboutLettersOfEveryScript) {
    if (!GetParam().takesUnicodeNames) {
        GTEST_SKIP() << GetParam().label << " here takes no names beyond ASCII";
    }
    Add("ŁÓDŹ.mp3", "one");
    Add("06 Łódź.mp3", "two");
    Add("ΣΟΦΊΑ.mp3", "three");
    Add("05 Σοφία.mp3", "four");
    Add("08 Ёлка.mp3", "five");

    const CliOutcome preview = RunCliFor({"--dry-run", music_});
    const CliOutcome run = RunCliFor({music_});

    for (const std::string& refused :
         {std::string("'05 Σοφία.mp3'"), std::string("'06 Łódź.mp3'")}) {
        EXPECT_NE(preview.out.find(refused + ": would not be renamed"), std::string::npos)
            << preview.out;
        EXPECT_NE(run.out.find(refused + ": not renamed"), std::string::npos) << run.out;
    }
    EXPECT_NE(preview.out.find("'08 Ёлка.mp3' -> 'Ёлка.mp3'"), std::string::npos) << preview.out;
    EXPECT_NE(run.out.find("'08 Ёлка.mp3' -> 'Ёлка.mp3'"), std::string::npos) << run.out;
    EXPECT_EQ(preview.status, run.status);
}

TEST_P(CliFuseFatTest, PreviewPromisesNoFolderRenameTheRunIsRefused) {
    ASSERT_EQ(::mkdir((music_ + "/01 - Folder").c_str(), 0755), 0);
    Add("02 - Song.mp3", "x");

    const CliOutcome preview = RunCliFor({"--dry-run", "--type", "all", music_});
    const CliOutcome run = RunCliFor({"--type", "all", music_});

    EXPECT_NE(preview.out.find("'02 - Song.mp3' -> 'Song.mp3'"), std::string::npos) << preview.out;
    if (GetParam().renamesDirectories) {
        EXPECT_NE(preview.out.find("'01 - Folder' -> 'Folder'\n"), std::string::npos)
            << preview.out;
        EXPECT_NE(run.out.find("'01 - Folder' -> 'Folder'\n"), std::string::npos) << run.out;
    } else {
        EXPECT_NE(preview.out.find("'01 - Folder' -> 'Folder': may be refused: this file system "
                                   "may refuse to rename any folder"),
                  std::string::npos)
            << preview.out;
        EXPECT_NE(run.out.find("'01 - Folder': not renamed to 'Folder': Operation not permitted"),
                  std::string::npos)
            << run.out;
    }
    EXPECT_EQ(preview.status, run.status);
}

TEST_P(CliFuseFatTest, RunKilledAtRandomPointsIsUndoneCompletely) {
    const std::size_t files = GetParam().files;
    const std::size_t rounds = SizeFromEnvironment("KESTRAVA_FUSE_KILL_ROUNDS", 4);
    for (std::size_t i = 0; i < files; ++i) {
        // Every third file is empty, as a placeholder is.
        Add(std::to_string(1000 + i).substr(1) + " Title " + std::to_string(i) + ".mp3",
            i % 3 == 0 ? "" : "content " + std::to_string(i));
    }
    const auto original = NamesAndContents(music_);
    const std::string whole = work_.PathOf("whole.journal");
    const auto start = Clock::now();
    ASSERT_EQ(RunCliFor({"--quiet", "--journal", whole, music_}).status, 0);
    const auto limit =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    ASSERT_EQ(RunCliFor({"--quiet", "--undo", whole}).status, 0);
    ASSERT_EQ(NamesAndContents(music_), original);

    std::mt19937 random(static_cast<unsigned>(Clock::now().time_since_epoch().count()));
    for (std::size_t round = 0; round < rounds; ++round) {
        const std::string journal = work_.PathOf("round" + std::to_string(round));
        const auto delay = std::chrono::microseconds(random() % (limit + 1));
        const pid_t cli = StartCliQuietly({"--quiet", "--journal", journal, music_});
        std::this_thread::sleep_for(delay);
        ::kill(cli, SIGKILL);
        ::waitpid(cli, nullptr, 0);
        const bool changed = NamesAndContents(music_) != original;
        if (std::filesystem::exists(journal)) {
            const CliOutcome undo = RunCliFor({"--quiet", "--undo", journal});
            // Killed before the journal's first lines were whole: nothing to undo. Killed while
            // writing a folder's lines, the journal ends in a line cut short, which undo cannot
            // tell from a journal that lost its later lines: it says so and exits 1 (the names
            // are all checked below).
            const bool cutShort = undo.err.find("its last line was cut short") != std::string::npos;
            if (changed || undo.status != 2) {
                EXPECT_EQ(undo.status, cutShort ? 1 : 0) << undo.out << undo.err;
            }
        }
        std::cout << GetParam().label << " kill round " << round + 1 << ": killed after "
                  << delay.count() << " us of a " << limit << " us run" << std::endl;
        ASSERT_EQ(NamesAndContents(music_), original) << "after round " << round + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Volumes, CliFuseFatTest, ::testing::ValuesIn(kFatKinds),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace kestrava::testing
