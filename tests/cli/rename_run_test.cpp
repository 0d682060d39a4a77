// The rename run through the real program: outcomes, output, exit status, usage errors, count
// and the preview.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "temp_directory.h"

namespace kestrava::testing {
namespace {

// Builds the directory: a name ending in "/" is a subdirectory, any other a file.
void Populate(TempDirectory& directory, const std::set<std::string>& names) {
    // The names come from a set, so they are created in byte order whatever order a case lists
    // them in.
    for (const std::string& name : names) {
        if (name.ends_with('/')) {
            // The slash is only the marker for a folder and does not belong to the name.
            directory.AddDirectory(name.substr(0, name.size() - 1));
        } else {
            directory.AddFile(name);
        }
    }
}

// The arguments with each leading "DIR" replaced by the directory's path.
std::vector<std::string> WithDirectory(std::vector<std::string> args, const TempDirectory& dir) {
    for (std::string& arg : args) {
        // Takes "DIR" alone or as the first part of a path, so "DIR/journal" becomes the folder's
        // path followed by "/journal". A longer word that merely begins with these letters is left
        // alone. The vector is a copy, so the shared table keeps its placeholders.
        if (arg == "DIR" || arg.starts_with("DIR/")) {
            arg.replace(0, 3, dir.path());
        }
    }
    return args;
}

// One run from start to end. In `before` a trailing slash makes a folder, but `after` is compared
// with bare names, so "01 Live/" turns up there as "Live".
struct RunCase {
    std::string name;
    std::vector<std::string> args;
    std::set<std::string> before;
    std::set<std::string> after;
    int status;
    std::string out;
};

void PrintTo(const RunCase& test, std::ostream* os) {
    *os << test.name;
}

// Each row gets its own instance and its own temporary folder, so rows do not depend on one
// another or on their order.
class RenameRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(RenameRun, RenamesAsTheCoreDoesAndSaysSo) {
    const RunCase& test = GetParam();
    TempDirectory directory;
    Populate(directory, test.before);
    const std::vector<std::string> args = WithDirectory(test.args, directory);

    const CliResult result = RunCli(args);

    // The command line is added to the message because the folder's path differs from run to run
    // and the table shows only the placeholder.
    EXPECT_EQ(result.status, test.status) << CommandLine(args) << "\n" << result.err;
    EXPECT_EQ(Describe(directory.Names()), Describe(test.after));
    // The whole output is compared, so the order of the lines and the summary are part of what is
    // held fixed.
    EXPECT_EQ(result.out, test.out);
    // Also empty for rows with status 1: a refused rename belongs to the report on stdout and is
    // no error of the program.
    EXPECT_EQ(result.err, "");
}

// Lines follow byte order within a type or mask: a space (0x20) comes before '#' (0x23) and that
// before '0' (0x30). With several types or masks the first is finished before the next, so "03
// c.mp3" is listed ahead of "01 a.wav". Status 1 goes with at least one "not renamed". In the
// overlapping masks row " 02 Song.mp3" still matches and still holds a number, so a second visit
// could strip it again.
const RunCase kRunCases[] = {
    {"TrackNumbersRemoved",
     {"DIR"},
     {"01 - Intro.mp3", "#07_Song.mp3", " - 05 Ballad.mp3", "Track 01.mp3"},
     {"Intro.mp3", "Song.mp3", "Ballad.mp3", "Track 01.mp3"},
     0,
     "' - 05 Ballad.mp3' -> 'Ballad.mp3'\n"
     "'#07_Song.mp3' -> 'Song.mp3'\n"
     "'01 - Intro.mp3' -> 'Intro.mp3'\n"
     "3 renamed, 1 already clean, 0 not renamed\n"},
    {"FirstInByteOrderWinsACollision",
     {"DIR"},
     {"02 Intro.mp3", "01 Intro.mp3"},
     {"Intro.mp3", "02 Intro.mp3"},
     1,
     "'01 Intro.mp3' -> 'Intro.mp3'\n"
     "'02 Intro.mp3': not renamed to 'Intro.mp3': '01 Intro.mp3' took that name first\n"
     "1 renamed, 0 already clean, 1 not renamed\n"},
    {"ExistingEntryNeverReplaced",
     {"DIR"},
     {"01 Intro.mp3", "Intro.mp3"},
     {"01 Intro.mp3", "Intro.mp3"},
     1,
     "'01 Intro.mp3': not renamed to 'Intro.mp3': an entry with the new name already exists\n"
     "0 renamed, 1 already clean, 1 not renamed\n"},
    {"NameThatWouldBeHiddenKept",
     {"DIR"},
     {"01.mp3"},
     {"01.mp3"},
     1,
     "'01.mp3': not renamed to '.mp3': the new name would hide it (it starts with a dot)\n"
     "0 renamed, 0 already clean, 1 not renamed\n"},
    {"NameThatWouldBeEmptyKeptSubdirectoryRenamed",
     {"--type", "all", "DIR"},
     {"2009", "01 Live/"},
     {"2009", "Live"},
     1,
     "'01 Live' -> 'Live'\n"
     "'2009': not renamed to '': the new name would be empty, \".\" or \"..\"\n"
     "1 renamed, 0 already clean, 1 not renamed\n"},
    {"OtherTypesUntouched",
     {"DIR"},
     {"01 a.ogg", "01 b.MP3", "01 c.txt"},
     {"01 a.ogg", "b.MP3", "01 c.txt"},
     0,
     "'01 b.MP3' -> 'b.MP3'\n"
     "1 renamed, 0 already clean, 0 not renamed\n"},
    {"AudioTakesMp3ThenOggThenWav",
     {"-t", "audio", "DIR"},
     {"01 a.wav", "02 b.ogg", "03 c.mp3", "04 d.txt"},
     {"a.wav", "b.ogg", "c.mp3", "04 d.txt"},
     0,
     "'03 c.mp3' -> 'c.mp3'\n"
     "'02 b.ogg' -> 'b.ogg'\n"
     "'01 a.wav' -> 'a.wav'\n"
     "3 renamed, 0 already clean, 0 not renamed\n"},
    {"MasksInsteadOfType",
     {"--mask", "*.flac", "--mask", "*.ape", "DIR"},
     {"01 a.flac", "02 b.ape", "03 c.mp3"},
     {"a.flac", "b.ape", "03 c.mp3"},
     0,
     "'01 a.flac' -> 'a.flac'\n"
     "'02 b.ape' -> 'b.ape'\n"
     "2 renamed, 0 already clean, 0 not renamed\n"},
    {"EscapedSpacesWithFlag",
     {"--spaces", "DIR"},
     {"01%20Intro%20Theme.mp3"},
     {" Intro Theme.mp3"},
     0,
     "'01%20Intro%20Theme.mp3' -> ' Intro Theme.mp3'\n"
     "1 renamed, 0 already clean, 0 not renamed\n"},
    {"EscapedSpacesKeptWithoutFlag",
     {"DIR"},
     {"01%20Intro.mp3"},
     {"%20Intro.mp3"},
     0,
     "'01%20Intro.mp3' -> '%20Intro.mp3'\n"
     "1 renamed, 0 already clean, 0 not renamed\n"},
    {"QuietShowsOnlyFailuresAndSummary",
     {"-q", "DIR"},
     {"01 a.mp3", "02 a.mp3", "b.mp3"},
     {"a.mp3", "02 a.mp3", "b.mp3"},
     1,
     "'02 a.mp3': not renamed to 'a.mp3': '01 a.mp3' took that name first\n"
     "1 renamed, 1 already clean, 1 not renamed\n"},
    {"EmptyDirectory", {"DIR"}, {}, {}, 0, "0 renamed, 0 already clean, 0 not renamed\n"},
    {"OverlappingMasksMeetAnEntryOnce",
     {"-s", "--mask", "*.mp3", "--mask", "*.MP3", "DIR"},
     {"01%2002 Song.mp3", "03 Other.MP3"},
     {" 02 Song.mp3", "Other.MP3"},
     0,
     "'01%2002 Song.mp3' -> ' 02 Song.mp3'\n"
     "'03 Other.MP3' -> 'Other.MP3'\n"
     "2 renamed, 0 already clean, 0 not renamed\n"},
    {"OwnJournalInsideTheDirectoryLeftAlone",
     {"-t", "all", "--journal", "DIR/01 undo.journal", "DIR"},
     {"01 a.mp3"},
     {"a.mp3", "01 undo.journal"},
     0,
     "'01 a.mp3' -> 'a.mp3'\n"
     "'01 undo.journal': left alone: it is this run's journal\n"
     "1 renamed, 0 already clean, 0 not renamed, 1 left out\n"},
};

INSTANTIATE_TEST_SUITE_P(Cli, RenameRun, ::testing::ValuesIn(kRunCases),
                         [](const auto& info) { return info.param.name; });

// A command line that must be turned down before any work starts. Its paths use the same "DIR"
// placeholder as the run table.
struct UsageCase {
    std::string name;
    std::vector<std::string> args;
    std::string message;  // a part of what stderr must say
};

void PrintTo(const UsageCase& test, std::ostream* os) {
    *os << test.name;
}

class BadUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(BadUsage, ExitsWithTwoAndTouchesNothing) {
    const UsageCase& test = GetParam();
    TempDirectory directory;
    // Serves two ends: its number would be removed if the run went ahead, and it is the existing
    // file that the undo row passes off as a journal.
    directory.AddFile("01 - Intro.mp3");
    const std::set<std::string> before = directory.Names();
    const std::vector<std::string> args = WithDirectory(test.args, directory);

    const CliResult result = RunCli(args);

    // Status 2 marks a run that could not be done as asked, in contrast to 1, where the run took
    // place but some names were refused.
    EXPECT_EQ(result.status, 2) << CommandLine(args);
    // Only a part of the message is looked for, so the wording around it may change without
    // touching the table.
    EXPECT_NE(result.err.find(test.message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    // Also proves that no journal appeared, since some rows ask for one inside this very folder.
    EXPECT_EQ(directory.Names(), before);
}

// Covers both mistakes in the arguments and a journal that is absent or is another kind of file;
// all of them end with the same status. Where two options clash, some rows ask only for the name
// of one option in the message, others for the word "excludes" too.
const UsageCase kUsageCases[] = {
    {"UnknownOption", {"--bogus", "DIR"}, "--bogus"},
    {"UnknownType", {"--type", "flac", "DIR"}, "flac"},
    {"TypeAndMask", {"-t", "ogg", "--mask", "*.mp3", "DIR"}, "excludes"},
    {"EmptyMask", {"--mask", "", "DIR"}, "a mask cannot be empty"},
    {"DryRunAndJournal", {"-n", "--journal", "DIR/journal", "DIR"}, "excludes"},
    {"CountAndDryRun", {"-c", "-n", "DIR"}, "excludes"},
    {"UndoAndDirectory", {"--undo", "DIR/journal", "DIR"}, "excludes"},
    {"UndoOfMissingJournal", {"--undo", "DIR/none"}, "No such file or directory"},
    {"UndoOfAnotherFile", {"--undo", "DIR/01 - Intro.mp3"}, "not a kestrava journal"},
    {"TwoDirectories", {"DIR", "DIR"}, "was not expected"},
    {"PortableAndCount", {"--portable", "-c", "DIR"}, "--portable"},
    {"PortableAndUndo", {"--portable", "--undo", "DIR/journal"}, "--portable"},
    // Padding keeps the track number that album mode takes away: one or the other.
    {"PadAndAlbum", {"--pad", "--album", "DIR"}, "--album excludes --pad"},
    {"PadAndCount", {"--pad", "-c", "DIR"}, "--pad"},
    {"PadAndUndo", {"--pad", "--undo", "DIR/journal"}, "--pad"},
};

INSTANTIATE_TEST_SUITE_P(Cli, BadUsage, ::testing::ValuesIn(kUsageCases),
                         [](const auto& info) { return info.param.name; });

TEST(CliDirectory, MissingOrNotADirectoryGivesOneLineWithTheSystemsReason) {
    TempDirectory directory;
    directory.AddFile("01 - Intro.mp3");
    // The two ways a path can fail to be a folder: nothing is there, or a file is. The reasons are
    // the system's English texts, so the test expects the program to run with untranslated
    // messages.
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {directory.PathOf("gone"), "No such file or directory"},
        {directory.PathOf("01 - Intro.mp3"), "Not a directory"},
    };
    for (const auto& test : cases) {
        // The plain run, the preview, the count and the run with a journal must all fail alike, so
        // the message may not depend on the mode.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{test.path},
              {"-n", test.path},
              {"-c", test.path},
              {"--journal", directory.PathOf("journal"), test.path}}) {
            const CliResult result = RunCli(args);
            EXPECT_EQ(result.status, 2) << CommandLine(args);
            // Compared in full, so a second line, or a message without the path, would fail.
            EXPECT_EQ(result.err, "kestrava-cli: cannot open directory '" + test.path +
                                      "': " + test.reason + "\n")
                << CommandLine(args);
        }
    }
    // The file still has its number and there is no "journal" beside it, so the runs with
    // --journal left none behind when the folder could not be opened.
    EXPECT_EQ(Describe(directory.Names()), "{01 - Intro.mp3}");
}

TEST(CliCount, CountsAsTheWindowDoes) {
    TempDirectory directory;
    // By default "01 a.mp3" and the folder "sub.mp3" count, which gives 2: the name decides, not
    // the kind of entry. Audio adds "02 b.ogg" and "c.WAV", whatever the case of the extension,
    // for 4. With "all" the six entries count.
    Populate(directory, {"01 a.mp3", "02 b.ogg", "c.WAV", "d.txt", "sub.mp3/", "2009"});
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"-c", "DIR"}, "2\n"},
        {{"-c", "-t", "audio", "DIR"}, "4\n"},
        {{"--count", "--type", "all", "--json", "DIR"}, "{\"count\":6}\n"},
        // An entry that two masks accept counts twice.
        {{"-c", "--mask", "*.mp3", "--mask", "0*", "DIR"}, "4\n"},
    };
    // In the last case "*.mp3" accepts 2 entries and "0*" accepts 2, which gives 4 from only three
    // different entries, as "01 a.mp3" is in both.
    for (const auto& test : cases) {
        const std::vector<std::string> args = WithDirectory(test.args, directory);
        const CliResult result = RunCli(args);
        EXPECT_EQ(result.status, 0) << CommandLine(args);
        EXPECT_EQ(result.out, test.out) << CommandLine(args);
    }
    // Counting has to leave the folder as it was; all cases share it, so a change would also upset
    // the later counts.
    EXPECT_EQ(directory.Names().size(), 6u);
}

// All lines but the summary, and the summary.
std::pair<std::string, std::string> SplitSummary(const std::string& out) {
    // The search starts at the last character but one to step over the final line end. In "a\nb\n"
    // it finds index 1 and gives "a\n" and "b\n".
    const std::size_t last = out.rfind('\n', out.size() - 2);
    // With a single line nothing is found, and npos + 1 wraps to 0: the first part is then empty
    // and the second is the whole output.
    return {out.substr(0, last + 1), out.substr(last + 1)};
}

TEST(CliDryRun, ChangesNothingAndAgreesWithTheRunThatFollows) {
    // Meant to hit as many outcomes as possible at once: two files after one name, a name already
    // there, names that would end up hidden or empty, escaped spaces, a folder with an audio
    // extension and a byte that is not UTF-8.
    const std::set<std::string> names = {
        "01 Intro.mp3", "02 Intro.mp3", "Intro.ogg",    "03 Outro.mp3", "Outro.mp3",
        "04.mp3",       "Clean.mp3",    "05 Live.ogg/", "2009",         "%2006 Song.wav",
        "_ - .wav",     "07 %20x.mp3",  "08 \xff.mp3",
    };
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-t", "all", "-s"}, {"-t", "audio"}}) {
        // Made anew for each set of options, because the real run at the end of the previous pass
        // has changed its folder.
        TempDirectory directory;
        Populate(directory, names);
        const std::set<std::string> before = directory.Names();

        std::vector<std::string> preview = options;
        preview.insert(preview.end(), {"--dry-run", "--json", directory.path()});
        const CliResult predicted = RunCli(preview);
        // The real run below needs an untouched folder, so the test stops if the preview changed
        // anything.
        ASSERT_EQ(directory.Names(), before) << CommandLine(preview);

        std::vector<std::string> real = options;
        real.insert(real.end(), {"--json", directory.path()});
        const CliResult done = RunCli(real);
        // Without this the comparison could succeed emptily, with a preview and a run that both
        // did nothing.
        ASSERT_NE(directory.Names(), before) << "the real run should have renamed something";

        // The preview's status is a forecast too: it must be the one with which the real run ends.
        EXPECT_EQ(predicted.status, done.status) << CommandLine(real);
        const auto [predictedEntries, predictedSummary] = SplitSummary(predicted.out);
        const auto [doneEntries, doneSummary] = SplitSummary(done.out);
        EXPECT_EQ(predictedEntries, doneEntries) << CommandLine(real);
        // The summaries are compared only up to "dry_run", the field whose value has to differ.
        // The two checks after this make sure that it is there and right in each.
        EXPECT_EQ(predictedSummary.substr(0, predictedSummary.find("\"dry_run\"")),
                  doneSummary.substr(0, doneSummary.find("\"dry_run\"")));
        EXPECT_NE(predictedSummary.find("\"dry_run\":true"), std::string::npos);
        EXPECT_NE(doneSummary.find("\"dry_run\":false"), std::string::npos);
    }
}

// A report that never reached its reader: the renames happened, and stderr says why nothing
// was shown, whether the output fails at its end or part way (beyond the output buffer).
TEST(CliOutput, OutputThatCannotBeWrittenIsReportedWithItsReason) {
    // With one file the output fits in the buffer and the error appears only when it is flushed at
    // the end. With 3000 lines of more than 80 characters it passes 240,000 bytes, so writing
    // fails while the report is still being printed.
    for (const std::size_t files : {std::size_t{1}, std::size_t{3000}}) {
        SCOPED_TRACE(std::to_string(files) + " files");
        TempDirectory directory;
        for (std::size_t i = 0; i < files; ++i) {
            directory.AddFile("01 - Song number " + std::to_string(i) + " with a long title.mp3");
        }
        // Linux's /dev/full can be opened like any file but answers each write with "No space left
        // on device", which gives a real write error without filling a disk.
        const CliResult result = RunCliWritingTo("/dev/full", {directory.path()});
        EXPECT_EQ(result.status, 2);
        // One line in both cases: thousands of lines that cannot be written must not lead to
        // thousands of messages.
        EXPECT_EQ(result.err, "kestrava-cli: cannot write the output: No space left on device\n");
        // Status 2 does not mean here that nothing happened: the first file already has its new
        // name.
        EXPECT_EQ(directory.Names().count("Song number 0 with a long title.mp3"), 1u);
    }
}

}  // namespace
}  // namespace kestrava::testing
