// --use-tags through the real program: the preview reads the real files' tags and agrees with
// the run that follows, the JSON says which tag kept digits, and the journal undoes it all.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "cli_runner.h"
#include "tagged_audio.h"
#include "temp_directory.h"

namespace kestrava::testing {
namespace {

using Json = nlohmann::json;

// Checks how --use-tags decides which leading digits belong to a title or an artist, by running
// the program on audio files built in memory. Latin1 puts the zero byte in front that marks
// Latin-1 text in an ID3v2 frame, and EntriesOf turns the JSON lines of a run into a map that can
// be compared whole. The first test takes one directory through preview, run, undo and a preview
// without the option, so each step relies on the names the step before it left.
std::string Latin1(std::string_view text) {
    return '\0' + std::string(text);
}

// new name and kept_by of each entry line, by old name.
std::map<std::string, std::pair<std::string, Json>> EntriesOf(const std::string& out) {
    std::map<std::string, std::pair<std::string, Json>> entries;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const Json object = Json::parse(line);
        if (!object.contains("summary")) {
            // An entry without "kept_by" gets a null Json, which equals the nullptr in the
            // expected map, so a missing key is checked as strictly as a wrong one. A line that is
            // not JSON, or lacks a name, throws and fails the test.
            entries[object.at("name")] = {object.at("new_name"), object.value("kept_by", Json())};
        }
    }
    return entries;
}

TEST(CliUseTags, PreviewAgreesWithTheRunAndUndoPutsItBack) {
    TempDirectory directory;
    const std::string audio = MpegFrames();
    directory.AddFile("10 - 10 Years Today.mp3",
                      Id3v2Tag({{"TIT2", Latin1("10 Years Today")}}) + audio);
    directory.AddFile("03_2Pac - Changes.mp3",
                      Id3v2Tag({{"TIT2", Latin1("Changes")}, {"TPE1", Latin1("2Pac")}}) + audio);
    directory.AddFile("05 - Intro.mp3", Id3v2Tag({{"TIT2", Latin1("Intro")}}) + audio);
    directory.AddFile("06 - 24 Hours.wav", WavWithInfo("24 Hours", ""));
    directory.AddFile("07 - 1979.mp3", "not audio at all");
    const std::set<std::string> before = directory.Names();

    const CliResult preview =
        RunCli({"--use-tags", "--type", "audio", "--dry-run", "--json", directory.path()});
    ASSERT_EQ(preview.status, 1) << preview.err;  // "07 - 1979.mp3" would become hidden
    EXPECT_EQ(directory.Names(), before);
    // The title tag "10 Years Today" saves the second 10 of "10 - 10 Years Today.mp3" while the
    // track number still goes. "05 - Intro.mp3" has a tag too, but no digits in it to keep, hence
    // null. "07 - 1979.mp3" has no tags, so all its digits go and only ".mp3" is proposed.
    const std::map<std::string, std::pair<std::string, Json>> expected = {
        {"10 - 10 Years Today.mp3", {"10 Years Today.mp3", "title"}},
        {"03_2Pac - Changes.mp3", {"2Pac - Changes.mp3", "artist"}},
        {"05 - Intro.mp3", {"Intro.mp3", nullptr}},
        {"06 - 24 Hours.wav", {"24 Hours.wav", "title"}},
        {"07 - 1979.mp3", {".mp3", nullptr}},
    };
    EXPECT_EQ(EntriesOf(preview.out), expected);

    // The journal lies beside the directory, so it does not show up in Names(); for the same
    // reason the test removes it itself.
    const std::string journal = directory.path() + ".journal";
    const CliResult run =
        RunCli({"--use-tags", "--type", "audio", "--json", "--journal", journal, directory.path()});
    EXPECT_EQ(EntriesOf(run.out), expected);
    EXPECT_EQ(directory.Names(),
              (std::set<std::string>{"10 Years Today.mp3", "2Pac - Changes.mp3", "Intro.mp3",
                                     "24 Hours.wav", "07 - 1979.mp3"}));

    const CliResult undo = RunCli({"--undo", journal});
    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_EQ(directory.Names(), before);
    std::remove(journal.c_str());

    // Without the option nothing says "kept_by".
    const CliResult plain = RunCli({"--dry-run", "--json", directory.path()});
    EXPECT_EQ(plain.out.find("kept_by"), std::string::npos);
    // The undo has brought the old names back, so this is the same file as before: without its tag
    // both tens are dropped.
    EXPECT_EQ(EntriesOf(plain.out).at("10 - 10 Years Today.mp3").first, "Years Today.mp3");
}

TEST(CliUseTags, CannotBeCombinedWithCountOrUndo) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--use-tags", "--count", "."}, {"--use-tags", "--undo", "journal"}}) {
        const CliResult result = RunCli(args);
        // Status 2 tells a refused command line from status 1, which the preview above gives when
        // an entry cannot be renamed.
        EXPECT_EQ(result.status, 2) << CommandLine(args);
        EXPECT_NE(result.err.find("--use-tags"), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace kestrava::testing
