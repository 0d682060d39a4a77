// --pad through the real program on real folders: the preview and the run agree, the JSON carries
// each entry's track and reason, a second run renames nothing, the journal puts it all back, each
// folder of a tree has its own width, and names made portable lose nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "cli_output.h"
#include "cli_runner.h"
#include "temp_directory.h"

namespace kestrava::testing {
namespace {

using Json = nlohmann::json;

// The parts of a JSON entry that padding decides. `track` stays a Json value because it is either
// an object with disc and number or null when the name has no usable track number.
struct PadLine {
    std::string newName;
    Json track;
    std::string reason;
    // Lets whole maps be compared at once, so a missing entry, an extra one or a differing field
    // all fail the same check.
    bool operator==(const PadLine&) const = default;
};

void PrintTo(const PadLine& line, std::ostream* os) {
    *os << line.newName << ' ' << line.track.dump() << ' ' << line.reason;
}

// Indexes the report by old name, which makes the comparison independent of line order. The
// summary line is skipped because it describes no entry and has no such fields.
std::map<std::string, PadLine> PadLinesOf(const std::string& out) {
    std::map<std::string, PadLine> entries;
    for (const Json& line : JsonLines(out)) {
        if (!line.contains("summary")) {
            // Padding must not take more than a track number from a name, so the flag is checked
            // for each entry on the way. It is an EXPECT because an ASSERT returns without a value
            // and would not compile in this function.
            EXPECT_FALSE(line.at("loses_more_than_track_number")) << line;
            // `at` throws when a field is absent, so an incomplete line fails the test instead of
            // being read as null.
            entries[line.at("name")] = {line.at("new_name"), line.at("track"),
                                        line.at("pad_reason")};
        }
    }
    return entries;
}

Json Track(int disc, int number) {
    return Json{{"disc", disc}, {"number", number}};
}

// `format` must consume exactly one int. The buffer takes 63 characters and a terminator, and
// snprintf would cut anything longer, so keep the patterns short.
std::string Numbered(const char* format, int number) {
    char name[64];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

TEST(CliPad, PreviewAgreesWithTheRunWhichIsStableAndUndone) {
    TempDirectory directory;
    // Twelve tracks make the largest number two digits wide, so 1 to 9 need a zero and 10 to 12 do
    // not.
    for (int track = 1; track <= 12; ++track) {
        directory.AddFile(Numbered("%d - Song.mp3", track), "");
    }
    // Starts with a number that does not belong to the run of 1 to 12, so it must be recognised
    // and left as it is.
    directory.AddFile("99 Luftballons.mp3", "");
    directory.AddFile("Intro.mp3", "");
    const std::set<std::string> before = directory.Names();

    // The preview runs on the untouched folder. Its entries are later compared with the same
    // `expected` map as the real run, which is how the two are shown to agree.
    const CliResult preview = RunCli({"--pad", "--dry-run", "--json", directory.path()});
    ASSERT_EQ(preview.status, 0) << preview.err;
    EXPECT_EQ(directory.Names(), before);
    // Both names stay and both have a null track, but for different reasons: one number does not
    // fit the folder, the other name has none.
    std::map<std::string, PadLine> expected = {
        {"99 Luftballons.mp3", {"99 Luftballons.mp3", nullptr, "not_folder_numbering"}},
        {"Intro.mp3", {"Intro.mp3", nullptr, "no_track_number"}},
    };
    std::set<std::string> after = {"99 Luftballons.mp3", "Intro.mp3"};
    for (int track = 1; track <= 12; ++track) {
        const std::string padded = Numbered("%02d - Song.mp3", track);
        // Track 9 goes from "9 - Song.mp3" to "09 - Song.mp3" and is "padded"; track 10 keeps its
        // name and is "at_width". The disc is 0 because these names carry no disc number.
        expected[Numbered("%d - Song.mp3", track)] = {padded, Track(0, track),
                                                      track < 10 ? "padded" : "at_width"};
        after.insert(padded);
    }
    EXPECT_EQ(PadLinesOf(preview.out), expected);

    // Appending to the path puts the journal beside the folder, not in it, so it does not appear
    // in the names compared below.
    const std::string journal = directory.path() + ".journal";
    const CliResult run = RunCli({"--pad", "--json", "--journal", journal, directory.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(PadLinesOf(run.out), expected);
    EXPECT_EQ(directory.Names(), after);

    // Nothing is left to rename: the 12 padded tracks and the two other names make 14 clean
    // entries. Only the name with an unfitting number gets a line; "Intro.mp3" is counted
    // silently.
    const CliResult again = RunCli({"--pad", directory.path()});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(directory.Names(), after);
    EXPECT_EQ(again.out,
              "'99 Luftballons.mp3': kept: does not fit the folder's numbering\n"
              "0 renamed, 14 already clean, 0 not renamed\n");

    // The run in between renamed nothing and was given no journal, so the first run's journal
    // still describes the folder as it stands.
    const CliResult undo = RunCli({"--undo", journal});
    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_EQ(directory.Names(), before);
    // The journal lies outside the temporary folder, so it is deleted separately.
    std::remove(journal.c_str());
}

// Each folder of a tree has the width of its own largest track number; discs and sides keep
// theirs, and a name alone in its folder says why it stays.
TEST(CliPad, EachFolderOfATreeHasItsOwnWidth) {
    TempDirectory directory;
    // The folders are made first because the files below are added by paths that lead into them.
    for (const char* folder : {"Big", "Discs", "Vinyl", "Single"}) {
        directory.AddDirectory(folder);
    }
    // The number 100 makes this folder three digits wide, so 1 becomes 001 and 99 becomes 099,
    // while 100 already fits.
    for (int track = 1; track <= 100; ++track) {
        directory.AddFile(Numbered("Big/%d. Song.mp3", track), "");
    }
    // In Discs the largest track is 2, yet tracks still get two digits, and the disc numbers stay
    // as they are. The Vinyl names keep their single digit after the side letter.
    for (const char* name :
         {"Discs/CD1 - 1 - Intro.mp3", "Discs/CD1 - 2 - Song.mp3", "Discs/CD2 - 1 - Outro.mp3",
          "Vinyl/A1 Intro.mp3", "Vinyl/A2 Song.mp3", "Vinyl/B1 Outro.mp3", "Single/7 Days.mp3"}) {
        directory.AddFile(name, "");
    }
    const CliResult run = RunCli({"-r", "--pad", "-q", directory.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    // 99 files in Big and 3 in Discs make 102 renamed. Track 100, the three Vinyl files and "7
    // Days.mp3" make 5 clean. The fifth folder is the starting one.
    EXPECT_EQ(run.out, "102 renamed, 5 already clean, 0 not renamed in 5 folders\n");
    std::set<std::string> expected = {"Big/",
                                      "Discs/",
                                      "Discs/CD1 - 01 - Intro.mp3",
                                      "Discs/CD1 - 02 - Song.mp3",
                                      "Discs/CD2 - 01 - Outro.mp3",
                                      "Single/",
                                      "Single/7 Days.mp3",
                                      "Vinyl/",
                                      "Vinyl/A1 Intro.mp3",
                                      "Vinyl/A2 Song.mp3",
                                      "Vinyl/B1 Outro.mp3"};
    for (int track = 1; track <= 100; ++track) {
        expected.insert(Numbered("Big/%03d. Song.mp3", track));
    }
    // The tree lists folders too, with a trailing slash, so a lost or renamed folder would show up
    // as well as a file.
    EXPECT_EQ(Tree(directory.path()), expected);

    // The quiet run above left out the reason for an unchanged name, so the folder is previewed
    // alone and without -q to see it.
    const CliResult single = RunCli({"--pad", "-n", directory.PathOf("Single")});
    EXPECT_EQ(single.out,
              "'7 Days.mp3': kept: alone in its folder, no numbering to learn\n"
              "dry run, nothing changed: 0 would be renamed, 1 already clean, 0 would not be "
              "renamed\n");
}

// The portable step comes after the padding and takes nothing of the number; a name the
// padding would give a second entry's name is refused, not replaced.
TEST(CliPad, ComposesWithPortableNamesAndRefusesATakenName) {
    TempDirectory directory;
    // "2 - Song.mp3" would be padded to "02 - Song.mp3", which is there already. That is the one
    // refusal this test is built around.
    for (const char* name : {"1 - What?.mp3", "2 - Song.mp3", "3 - Outro.mp3", "02 - Song.mp3"}) {
        directory.AddFile(name, "");
    }
    const CliResult run = RunCli({"--pad", "--portable", "--json", directory.path()});
    // One refused entry is enough for status 1, although the other renames are carried out.
    EXPECT_EQ(run.status, 1) << run.err;
    std::map<std::string, std::string> outcomes;
    for (const Json& line : JsonLines(run.out)) {
        if (!line.contains("summary")) {
            EXPECT_FALSE(line.at("loses_more_than_track_number")) << line;
            // Outcome and new name are joined into one string. For a refused entry the new name is
            // the one it wanted, not the one it has.
            outcomes[line.at("name")] = line.at("outcome").get<std::string>() + " " +
                                        line.at("new_name").get<std::string>();
        }
    }
    // "1 - What?.mp3" passes through both steps: padding gives "01 - What?.mp3", then the portable
    // rule drops the question mark and leaves "01 - What.mp3".
    EXPECT_EQ(outcomes,
              (std::map<std::string, std::string>{{"02 - Song.mp3", "already_clean 02 - Song.mp3"},
                                                  {"1 - What?.mp3", "renamed 01 - What.mp3"},
                                                  {"2 - Song.mp3", "not_renamed 02 - Song.mp3"},
                                                  {"3 - Outro.mp3", "renamed 03 - Outro.mp3"}}));
    // Both Song files are still there: the refused one under its old name and the one that already
    // held the padded name.
    EXPECT_EQ(directory.Names(), (std::set<std::string>{"01 - What.mp3", "02 - Song.mp3",
                                                        "03 - Outro.mp3", "2 - Song.mp3"}));
}

}  // namespace
}  // namespace kestrava::testing
