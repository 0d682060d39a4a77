// Every version of the journal still reads as it was written: each knows its own lines and
// refuses the lines of the others, and a reservation is tied to its rename by the rename line it
// names (version 5) or, before that, by the order of the renames to its name.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "journal/hex_bytes.h"
#include "journal/journal.h"
#include "journal/journal_line.h"
#include "temp_directory.h"

namespace kestrava {
namespace {

using testing::TempDirectory;

// A journal of `version` with `records` after its directory line; version 5 lines get their
// checksums, as its writer writes them.
std::string JournalText(int version, const std::vector<std::string>& records) {
    std::string text = "kestrava-journal " + std::to_string(version) + "\n";
    std::vector<std::string> lines{"directory " + ToHex("/music")};
    lines.insert(lines.end(), records.begin(), records.end());
    std::uint64_t number = 1;
    for (const std::string& line : lines) {
        if (version >= 5) {
            AppendCheckedLine(text, ++number, line);
        } else {
            text += line + '\n';
        }
    }
    return text;
}

// The same file is written over for each case, and truncation keeps the tail of a longer earlier
// journal out of a shorter one. The stream is a temporary that closes at the end of its statement,
// so the whole text is on disk before it is read back.
JournalReadResult Read(const TempDirectory& home, const std::string& text, Journal& journal) {
    const std::string path = home.PathOf("journal");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return ReadJournal(path, journal);
}

// "<device> <inode> <size> <mtime> <volume> <old> <new>"
std::string Rename(const std::string& from, const std::string& to) {
    // Device 1, inode 2, size 3, time 4 and volume 0 are the same for every rename, so only the
    // names tell two of these lines apart.
    return "1 2 3 4 0 " + ToHex(from) + " " + ToHex(to);
}

const std::string kA = ToHex("a");

// Each record list is legal in some version or breaks one rule of its own version. Pairs such as
// "V2Done" and "V3ReservingDoneEnd" show from which version a kind of line is known.
TEST(JournalVersions, EachVersionReadsItsOwnLinesAndRefusesTheRest) {
    const struct {
        const char* label;
        int version;
        // The number in "done 0" or "reserving 0" counts rename lines from zero. In "V5EveryStep"
        // a folder line comes first, yet the rename after it is still 0. In "V5DoneOfNoRename" the
        // only rename is 0, so "done 1" names none.
        std::vector<std::string> records;
        std::size_t damagedLine;  // 0: the journal reads
    } cases[] = {
        {"V1Rename", 1, {"1 2 " + ToHex("01 a") + " " + kA}, 0},
        {"V1StampedRename", 1, {Rename("01 a", "a")}, 3},
        {"V1Placeholder", 1, {"placeholder 1 2 0 4 0 f " + kA}, 3},
        {"V2RenameAndPlaceholder", 2, {Rename("01 a", "a"), "placeholder 1 2 0 4 0 f " + kA}, 0},
        {"V2Reserving", 2, {Rename("01 a", "a"), "reserving " + kA}, 4},
        {"V2Done", 2, {Rename("01 a", "a"), "done 0"}, 4},
        {"V2End", 2, {"end"}, 3},
        {"V3ReservingDoneEnd", 3, {Rename("01 a", "a"), "reserving " + kA, "done 0", "end"}, 0},
        {"V3Folder", 3, {"folder 0 " + kA}, 3},
        {"V4Folder", 4, {"folder 0 " + kA, Rename("01 a", "a"), "done 0", "end"}, 0},
        {"V4Linking", 4, {Rename("01 a", "a"), "linking 0"}, 4},
        {"V4ReservingNamesItsRename", 4, {Rename("01 a", "a"), "reserving 0 " + kA}, 4},
        {"V5EveryStep",
         5,
         {"folder 0 " + kA, Rename("01 a", "a"), "reserving 0 " + kA,
          "placeholder 0 1 2 0 4 0 f " + kA, "linking 0", "linked 0", "done 0", "end"},
         0},
        {"V5ReservingWithoutItsRename", 5, {Rename("01 a", "a"), "reserving " + kA}, 4},
        {"V5PlaceholderWithoutItsRename",
         5,
         {Rename("01 a", "a"), "placeholder 1 2 0 4 0 f " + kA},
         4},
        {"V5ReservingForARenameNotYetWritten", 5, {"reserving 0 " + kA, Rename("01 a", "a")}, 3},
        {"V5ReservingAnotherName", 5, {Rename("01 a", "a"), "reserving 0 " + ToHex("b")}, 4},
        {"V5LinkedWithoutLinking", 5, {Rename("01 a", "a"), "linked 0"}, 4},
        {"V5DoneOfNoRename", 5, {Rename("01 a", "a"), "done 1"}, 4},
        {"V5LineAfterTheEnd", 5, {Rename("01 a", "a"), "end", "done 0"}, 5},
    };
    TempDirectory home;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Journal journal;
        const JournalReadResult result = Read(home, JournalText(c.version, c.records), journal);
        if (c.damagedLine == 0) {
            EXPECT_EQ(result.problem, JournalProblem::None);
            EXPECT_EQ(journal.version, c.version);
        } else {
            EXPECT_EQ(result.problem, JournalProblem::DamagedLine);
            EXPECT_EQ(result.line, c.damagedLine);
        }
    }
}

// Three renames to "a"; the first and the third get a placeholder, the second's reservation is
// given up (its "reserving" followed by another line: the name was taken).
TEST(JournalVersions, AReservationIsTiedToItsRenameByNameInOrderOrByItsLine) {
    TempDirectory home;
    // Everything after the rename's number: device 1, inode 9, size 0, time 4, volume 0, the kind
    // and the name. Version 4 puts it straight after the word "placeholder", version 5 puts the
    // number of the rename between them.
    const std::string placeholder = "1 9 0 4 0 f " + kA;
    const struct {
        const char* label;
        int version;
        std::vector<std::string> records;
    } cases[] = {
        {"InOrder",
         4,
         {Rename("01 a", "a"), Rename("02 a", "a"), Rename("03 a", "a"), "reserving " + kA,
          "placeholder " + placeholder, "done 0", "reserving " + kA, "done 1", "reserving " + kA,
          "placeholder " + placeholder, "end"}},
        {"ByItsLine",
         5,
         {Rename("01 a", "a"), Rename("02 a", "a"), Rename("03 a", "a"), "reserving 0 " + kA,
          "placeholder 0 " + placeholder, "done 0", "reserving 1 " + kA, "done 1",
          "reserving 2 " + kA, "placeholder 2 " + placeholder, "end"}},
        {"ByItsLineOutOfOrder",
         5,
         {Rename("01 a", "a"), Rename("02 a", "a"), Rename("03 a", "a"), "reserving 2 " + kA,
          "placeholder 2 " + placeholder, "reserving 1 " + kA, "done 1", "reserving 0 " + kA,
          "placeholder 0 " + placeholder, "done 0", "end"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Journal journal;
        ASSERT_EQ(Read(home, JournalText(c.version, c.records), journal).problem,
                  JournalProblem::None);
        // Three renames and two placeholders. The "reserving", "done" and "end" lines add no
        // entries of their own, and neither does the reservation given up. The checks below index
        // up to 4, so a shorter list has to stop the test here.
        ASSERT_EQ(journal.entries.size(), 5u);
        EXPECT_TRUE(journal.entries[0].reserved);
        EXPECT_FALSE(journal.entries[1].reserved);
        EXPECT_TRUE(journal.entries[2].reserved);
        std::vector<std::pair<std::string, RenameMade>> placeholders;
        for (std::size_t i = 3; i < 5; ++i) {
            EXPECT_EQ(journal.entries[i].record, JournalRecord::Placeholder);
            placeholders.emplace_back(journal.entries[i].oldName, journal.entries[i].made);
        }
        // Placeholders are listed in the order of their lines, and "ByItsLineOutOfOrder" writes
        // the one for "03 a" first. Sorting by old name lets one expected list serve all three
        // cases.
        std::sort(placeholders.begin(), placeholders.end());
        // What became of the rename is carried over to its placeholder. "done 0" is there, so "01
        // a" was made; the journal reaches its "end" without a "done 2", so "03 a" was not. A
        // placeholder tied to the second rename would show up here as "02 a".
        const std::vector<std::pair<std::string, RenameMade>> expected{
            {"01 a", RenameMade::Made}, {"03 a", RenameMade::NotMade}};
        EXPECT_EQ(placeholders, expected);
    }
}

}  // namespace
}  // namespace kestrava
