// --album through the real program: the preview and the run agree, the JSON carries each entry's
// track and reason, a tag settles a name in doubt, a second run renames nothing, and the journal
// puts it all back.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "cli_output.h"
#include "cli_runner.h"
#include "tagged_audio.h"
#include "temp_directory.h"

namespace kestrava::testing {
namespace {

using Json = nlohmann::json;

struct AlbumLine {
    std::string newName;
    Json track;
    Json reason;
    bool operator==(const AlbumLine&) const = default;
};

void PrintTo(const AlbumLine& line, std::ostream* os) {
    *os << line.newName << ' ' << line.track.dump() << ' ' << line.reason.dump();
}

std::map<std::string, AlbumLine> AlbumLinesOf(const std::string& out) {
    std::map<std::string, AlbumLine> entries;
    for (const Json& line : JsonLines(out)) {
        if (!line.contains("summary")) {
            entries[line.at("name")] = {line.at("new_name"), line.at("track"),
                                        line.value("album_reason", Json())};
        }
    }
    return entries;
}

Json Track(int disc, int number) {
    return Json{{"disc", disc}, {"number", number}};
}

TEST(CliAlbum, PreviewAgreesWithTheRunWhichIsStableAndUndone) {
    TempDirectory directory;
    directory.AddFile("01 - 7 Days.mp3", "");
    directory.AddFile("02 - 1984.mp3", "");
    directory.AddFile("03 - Intro.mp3", "");
    directory.AddFile("04. Outro.mp3", "");
    directory.AddFile("7 Seconds.mp3", "");
    // Alone and without evidence, it is a track only because its own tag says so (and then it is
    // named as the default rule names it, so no reason is given); "7 Seconds.mp3" has no tag.
    directory.AddFile("9 Hidden.mp3",
                      Id3v2Tag({{"TRCK", std::string(1, '\0') + "9"}}) + MpegFrames());
    const std::set<std::string> before = directory.Names();

    const CliResult preview = RunCli({"--album", "--dry-run", "--json", directory.path()});
    ASSERT_EQ(preview.status, 0) << preview.err;
    EXPECT_EQ(directory.Names(), before);
    const std::map<std::string, AlbumLine> expected = {
        {"01 - 7 Days.mp3", {"7 Days.mp3", Track(0, 1), "track_number_only"}},
        {"02 - 1984.mp3", {"1984.mp3", Track(0, 2), "track_number_only"}},
        {"03 - Intro.mp3", {"Intro.mp3", Track(0, 3), nullptr}},
        {"04. Outro.mp3", {"Outro.mp3", Track(0, 4), "track_number_only"}},
        {"7 Seconds.mp3", {"7 Seconds.mp3", nullptr, "not_folder_numbering"}},
        {"9 Hidden.mp3", {"Hidden.mp3", Track(0, 9), nullptr}},
    };
    EXPECT_EQ(AlbumLinesOf(preview.out), expected);

    const std::string journal = directory.path() + ".journal";
    const CliResult run = RunCli({"--album", "--json", "--journal", journal, directory.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(AlbumLinesOf(run.out), expected);
    const std::set<std::string> after = {"7 Days.mp3", "1984.mp3",      "Intro.mp3",
                                         "Outro.mp3",  "7 Seconds.mp3", "Hidden.mp3"};
    EXPECT_EQ(directory.Names(), after);

    const CliResult again = RunCli({"--album", directory.path()});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(directory.Names(), after);
    EXPECT_NE(again.out.find("0 renamed"), std::string::npos) << again.out;

    const CliResult undo = RunCli({"--undo", journal});
    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_EQ(directory.Names(), before);
    std::remove(journal.c_str());
}

TEST(CliAlbum, PeopleReadWhyAndEveryRunSaysWhatIsLost) {
    TempDirectory directory;
    for (const char* name : {"01 - 99 Luftballons.mp3", "02 - Intro.mp3", "7 Seconds.mp3"}) {
        directory.AddFile(name, "");
    }
    const CliResult album = RunCli({"--album", "--dry-run", directory.path()});
    EXPECT_EQ(album.out,
              "'01 - 99 Luftballons.mp3' -> '99 Luftballons.mp3' (only the track number, 1)\n"
              "'02 - Intro.mp3' -> 'Intro.mp3'\n"
              "'7 Seconds.mp3': kept: does not fit the folder's numbering\n"
              "dry run, nothing changed: 2 would be renamed, 1 already clean, 0 would not be "
              "renamed\n");

    // The default rule takes the title's digits too, and the JSON says so; it has no album keys.
    const CliResult plain = RunCli({"--dry-run", "--json", directory.path()});
    std::map<std::string, bool> losesMore;
    for (const Json& line : JsonLines(plain.out)) {
        if (!line.contains("summary")) {
            EXPECT_FALSE(line.contains("track")) << line;
            losesMore[line.at("name")] = line.at("loses_more_than_track_number");
        }
    }
    EXPECT_EQ(losesMore, (std::map<std::string, bool>{{"01 - 99 Luftballons.mp3", true},
                                                      {"02 - Intro.mp3", false},
                                                      {"7 Seconds.mp3", false}}));
}

// Each folder of a tree is an album of its own: one folder's numbering says nothing of another's.
TEST(CliAlbum, EachFolderOfATreeIsItsOwnAlbum) {
    TempDirectory directory;
    directory.AddDirectory("Album");
    directory.AddDirectory("Singles");
    for (const char* name :
         {"Album/01 - 7 Days.mp3", "Album/02 - 1984.mp3", "Singles/7 Seconds.mp3"}) {
        directory.AddFile(name, "");
    }
    const CliResult run = RunCli({"-r", "--album", directory.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "'Album':\n"
              "'01 - 7 Days.mp3' -> '7 Days.mp3' (only the track number, 1)\n"
              "'02 - 1984.mp3' -> '1984.mp3' (only the track number, 2)\n"
              "'Singles':\n"
              "'7 Seconds.mp3': kept: alone in its folder, no numbering to learn\n"
              "2 renamed, 1 already clean, 0 not renamed in 3 folders\n");
}

TEST(CliAlbum, CannotBeCombinedWithCountOrUndo) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--album", "--count", "."}, {"--album", "--undo", "journal"}}) {
        const CliResult result = RunCli(args);
        EXPECT_EQ(result.status, 2) << CommandLine(args);
        EXPECT_NE(result.err.find("--album"), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace kestrava::testing
