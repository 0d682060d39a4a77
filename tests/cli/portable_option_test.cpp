// --portable through the real program: with each other option the preview says what the run
// does, the JSON says what the rule changed, a second run renames nothing and undo puts every
// name back; names that are one name on FAT are refused and name the entry that took it.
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

// An entry to create before a run. The kind is told by the path's last character alone, so a
// file's path must not end in a slash.
struct Entry {
    std::string path;  // ending in '/' for a folder
    // The default lets a row give the path alone; only the tag cases need real content.
    std::string content = {};
};

// Entries are created in the order given, which is why the rows are a vector and name a folder
// before the files inside it.
void Populate(TempDirectory& dir, const std::vector<Entry>& entries) {
    for (const Entry& entry : entries) {
        // The slash only marks the entry as a folder and is cut off before the name is used.
        if (entry.path.ends_with('/')) {
            dir.AddDirectory(entry.path.substr(0, entry.path.size() - 1));
        } else {
            dir.AddFile(entry.path, entry.content);
        }
    }
}

// What the JSON says of each entry, by its path: everything but the summary, which differs
// between a preview and a run.
std::map<std::string, Json> EntriesOf(const std::string& out) {
    std::map<std::string, Json> entries;
    for (const Json& line : JsonLines(out)) {
        if (!line.contains("summary")) {
            // The path is the key where a line has one, so equal names in different folders stay
            // apart; otherwise the name serves. The fallback is evaluated in either case, so each
            // entry needs a "name".
            entries[line.value("path", line.at("name").get<std::string>())] = line;
        }
    }
    return entries;
}

// Builds --portable, then the case's options, then `more`, whose last element is the folder. Both
// lists are taken by value so that a case's shared options are not altered between the four steps
// of a test.
std::vector<std::string> Args(std::vector<std::string> options, std::vector<std::string> more) {
    options.insert(options.begin(), "--portable");
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

// One option combined with --portable. `after` holds tree paths as Tree gives them, so folders end
// in a slash there too.
struct OptionCase {
    std::string name;
    std::vector<std::string> options;  // beside --portable
    std::vector<Entry> before;
    std::set<std::string> after;
};

void PrintTo(const OptionCase& test, std::ostream* os) {
    *os << test.name;
}

class PortableWithOption : public ::testing::TestWithParam<OptionCase> {};

// The steps build on one another: preview, run with a journal, run again, undo. Each starts from
// the state that the one before left, so they cannot be reordered or split without new setup.
TEST_P(PortableWithOption, PreviewSaysWhatTheRunDoesWhichIsStableAndUndone) {
    const OptionCase& test = GetParam();
    TempDirectory dir;
    // A second folder for the journal keeps it out of the tree being compared, and out of reach of
    // cases such as "-t all" that would take it for an entry.
    TempDirectory home;
    Populate(dir, test.before);
    const std::set<std::string> before = Tree(dir.path());
    const std::string journal = home.PathOf("run.journal");

    const CliResult preview = RunCli(Args(test.options, {"-n", "--json", dir.path()}));
    // The later steps compare against this preview, so the test stops here if it failed.
    ASSERT_EQ(preview.status, 0) << preview.out << preview.err;
    EXPECT_EQ(Describe(Tree(dir.path())), Describe(before)) << "a preview changes nothing";
    const std::map<std::string, Json> previewed = EntriesOf(preview.out);
    for (const auto& [path, line] : previewed) {
        // The field is present even when the rule changed nothing; it is then an empty array and
        // not left out.
        EXPECT_TRUE(line.at("portable_changes").is_array()) << line;
    }

    // Kept in a variable so that a failure can print the exact command line that was run.
    const std::vector<std::string> runArgs =
        Args(test.options, {"--json", "--journal", journal, dir.path()});
    const CliResult run = RunCli(runArgs);
    EXPECT_EQ(run.status, 0) << CommandLine(runArgs) << "\n" << run.out << run.err;
    // Whole JSON lines are compared, not chosen fields, so a field that differs between preview
    // and run fails here even if no other check knows of it.
    EXPECT_EQ(EntriesOf(run.out), previewed);
    EXPECT_EQ(Describe(Tree(dir.path())), Describe(test.after));

    const CliResult again = RunCli(Args(test.options, {"--json", dir.path()}));
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    // back() on an empty vector is undefined, so the next line depends on this check.
    ASSERT_FALSE(JsonLines(again.out).empty());
    // The summary is the last line of the output. A zero here means that the names produced by the
    // first run are already final.
    EXPECT_EQ(JsonLines(again.out).back()["summary"]["renamed"], 0) << again.out;
    EXPECT_EQ(Describe(Tree(dir.path())), Describe(test.after));

    // Uses the first run's journal; the second run renamed nothing, so the recorded new names are
    // still the ones on disk.
    const CliResult undo = RunCli({"--undo", journal});
    EXPECT_EQ(undo.status, 0) << undo.out << undo.err;
    EXPECT_EQ(Describe(Tree(dir.path())), Describe(before));
}

std::string TitledMp3(std::string_view title) {
    // An ID3v2 text frame starts with an encoding byte, and 0 stands for ISO-8859-1. It is added
    // as a char because a zero at the start of a C string literal would end the string at once.
    return Id3v2Tag({{"TIT2", '\0' + std::string(title)}}) + MpegFrames();
}

// The number goes first and the portable rule sees what is left: "04 con.mp3" becomes "con.mp3"
// and then "con_.mp3". A colon gives "Live - Here" from "Live: Here", and e followed by CC 81 is
// composed to C3 A9. In the tag case the title is "10 Years Today", so only the first 10 of "10 -
// 10 Years Today?.mp3" is removed.
const OptionCase kOptionCases[] = {
    {"NoOtherOption",
     {},
     {{"01 Who? Me.mp3"},
      {"02 Live: Here.mp3"},
      {"03 Outro .mp3"},
      {"04 con.mp3"},
      {"05 Cafe\xCC\x81.mp3"},
      {"06 Tab\there.mp3"},
      {"07 ???.mp3"},
      {".hidden?.mp3"},
      {"Safe.mp3"}},
     {"Who Me.mp3", "Live - Here.mp3", "Outro .mp3", "con_.mp3", "Caf\xC3\xA9.mp3", "Tab here.mp3",
      "\uFF1F\uFF1F\uFF1F.mp3", ".hidden.mp3", "Safe.mp3"}},
    {"EscapedSpaces", {"-s"}, {{"01 Who?%20Me.mp3"}, {"02 A%20B.mp3"}}, {"Who Me.mp3", "A B.mp3"}},
    {"Mask", {"--mask", "*.flac"}, {{"01 A?.flac"}, {"02 B?.mp3"}}, {"A.flac", "02 B?.mp3"}},
    {"Type", {"-t", "ogg"}, {{"01 A|B.ogg"}, {"02 C?.mp3"}}, {"A-B.ogg", "02 C?.mp3"}},
    {"Album",
     {"--album"},
     {{"01 - 7 Days?.mp3"}, {"02 - 1984: Live.mp3"}, {"03 - Intro.mp3"}},
     {"7 Days.mp3", "1984 - Live.mp3", "Intro.mp3"}},
    {"UseTags",
     {"--use-tags"},
     {{"10 - 10 Years Today?.mp3", TitledMp3("10 Years Today")}, {"11 - Who?.mp3"}},
     {"10 Years Today.mp3", "Who.mp3"}},
    // A folder is renamed in its parent's turn, after its content, and loses its trailing dots
    // and spaces as a file's name does.
    {"Recursive",
     {"-r", "-t", "all"},
     {{"01 - Live.../"},
      {"01 - Live.../02 - Song?.mp3"},
      {"Best of /"},
      {"Best of /03 x.mp3"},
      {"Plain/"},
      {"Plain/Who?.ogg"}},
     {"Live/", "Live/Song.mp3", "Best of/", "Best of/x.mp3", "Plain/", "Plain/Who.ogg"}},
};

INSTANTIATE_TEST_SUITE_P(Cli, PortableWithOption, ::testing::ValuesIn(kOptionCases),
                         [](const auto& info) { return info.param.name; });

// People's lines say what the rule changed, in words for each kind; twins that are one name on
// FAT are refused naming the entry that took the name, and nothing is replaced.
TEST(CliPortable, SaysWhatItChangedAndRefusesTwinsNamingTheEntryThatTookTheName) {
    TempDirectory dir;
    // The set pairs names that meet after the rule: 01 and 02 differ only in case, 03 and 04 only
    // in how the accent is stored, and 05 runs into "intro.mp3", which is there from the start.
    for (std::string_view name :
         {"01 Song.mp3", "02 SONG.mp3", "03 Caf\xC3\xA9.mp3", "04 Cafe\xCC\x81.mp3",
          "05 Intro?.mp3", "intro.mp3", "06 Who? Me.mp3", "07 Tab\there.mp3", "08 Outro .mp3",
          "09 Con.Mp3", "10 ???.mp3", "11 Bad\xFF?.mp3", "Raw\xFF.mp3", "Safe.mp3"}) {
        dir.AddFile(name);
    }
    // Grows past 255 under the rule: each ':' between letters becomes " - ".
    std::string growing = "12 ";
    // 120 pairs make 240 bytes, and with "12 " and ".mp3" the name has 247, so it can still be
    // created. With each inner colon turned into three characters it would pass 470, which forces
    // the shortening.
    for (int i = 0; i < 120; ++i) {
        growing += "A:";
    }
    dir.AddFile(growing + ".mp3");
    const std::set<std::string> before = dir.Names();

    // Run first to learn the shortened name. The test then checks its properties and puts it into
    // the expected text below, so it does not repeat where the cut falls.
    const CliResult json = RunCli({"--portable", "-n", "--json", dir.path()});
    std::map<std::string, Json> entries = EntriesOf(json.out);
    // The long name is plain ASCII, so its "name" field equals the real name and works as a key.
    const std::string shortened = entries.at(growing + ".mp3").at("new_name");
    EXPECT_LE(shortened.size(), 255U);
    // The cut must come out of the title: losing the extension would change the file's type.
    EXPECT_TRUE(shortened.ends_with(".mp3")) << shortened;

    const CliResult preview = RunCli({"--portable", "-n", dir.path()});
    // The three refusals, 02, 04 and 05, give status 1 although this is only a preview.
    EXPECT_EQ(preview.status, 1) << preview.err;
    EXPECT_EQ(
        preview.out,
        "'01 Song.mp3' -> 'Song.mp3'\n"
        "'02 SONG.mp3': would not be renamed to 'SONG.mp3': '01 Song.mp3' would take that name "
        "first as 'Song.mp3' (one name on FAT and exFAT)\n"
        "'03 Caf\xC3\xA9.mp3' -> 'Caf\xC3\xA9.mp3'\n"
        "'04 Cafe\xCC\x81.mp3': would not be renamed to 'Caf\xC3\xA9.mp3' (portable: composed "
        "(NFC)): '03 Caf\xC3\xA9.mp3' would take that name first\n"
        "'05 Intro?.mp3': would not be renamed to 'Intro.mp3' (portable: replaced characters FAT "
        "and Windows refuse): an entry with the new name, or with one FAT and exFAT take for it, "
        "already exists\n"
        "'06 Who? Me.mp3' -> 'Who Me.mp3' (portable: replaced characters FAT and Windows refuse)\n"
        "'07 Tab\\x09here.mp3' -> 'Tab here.mp3' (portable: removed control characters)\n"
        "'08 Outro .mp3' -> 'Outro .mp3'\n"
        "'09 Con.Mp3' -> 'Con_.Mp3' (portable: added _ after a reserved device name)\n"
        "'10 ???.mp3' -> '\uFF1F\uFF1F\uFF1F.mp3' (portable: wrote refused characters as "
        "full-width look-alikes, as nothing else was left)\n"
        "'11 Bad\\xFF?.mp3' -> 'Bad\\xFF.mp3' (portable: replaced characters FAT and Windows "
        "refuse; not UTF-8: its other bytes were kept, and FAT, exFAT or Windows may still refuse "
        "it)\n"
        "'" +
            growing + ".mp3' -> '" + shortened +
            "' (portable: replaced characters FAT and Windows refuse, shortened to fit 255 "
            "characters)\n"
            "'Raw\\xFF.mp3': kept: not UTF-8: FAT, exFAT or Windows may refuse it\n"
            "dry run, nothing changed: 9 would be renamed, 3 already clean, 3 would not be "
            "renamed\n");

    // The same folder, now for real. It is still untouched, since both runs so far were previews.
    const CliResult run = RunCli({"--portable", "--json", dir.path()});
    EXPECT_EQ(run.status, 1) << run.err;
    entries = EntriesOf(run.out);
    // The null defaults stand for a field that is absent from the line, so a row names only what
    // it expects to find.
    struct Expected {
        std::string outcome;
        std::vector<std::string> changes;
        Json takenBy = nullptr;
        Json validUtf8 = nullptr;
    };
    // "name" shows a byte that is not UTF-8 as U+FFFD.
    const std::map<std::string, Expected> expected = {
        {"01 Song.mp3", {"renamed", {}}},
        {"02 SONG.mp3", {"not_renamed", {}, "01 Song.mp3"}},
        {"04 Cafe\xCC\x81.mp3", {"not_renamed", {"composed"}, "03 Caf\xC3\xA9.mp3"}},
        {"05 Intro?.mp3", {"not_renamed", {"replaced_characters"}}},
        {"07 Tab\there.mp3", {"renamed", {"removed_controls"}}},
        {"08 Outro .mp3", {"renamed", {}}},
        {"09 Con.Mp3", {"renamed", {"reserved_name"}}},
        {"10 ???.mp3", {"renamed", {"look_alikes"}}},
        {"11 Bad\uFFFD?.mp3", {"renamed", {"replaced_characters"}, nullptr, false}},
        {growing + ".mp3", {"renamed", {"replaced_characters", "shortened"}}},
        {"Raw\uFFFD.mp3", {"already_clean", {}, nullptr, false}},
    };
    for (const auto& [name, want] : expected) {
        SCOPED_TRACE(name);
        // A missing entry throws here instead of passing unnoticed.
        const Json& line = entries.at(name);
        EXPECT_EQ(line.at("outcome"), want.outcome);
        // An empty list converts to an empty JSON array, so entries the rule left alone are
        // checked as strictly as the others.
        EXPECT_EQ(line.at("portable_changes"), Json(want.changes));
        // `value` falls back to null when the key is absent, which matches the defaults in
        // Expected. An unexpected "taken_by" therefore fails just as a missing one does.
        EXPECT_EQ(line.value("taken_by", Json()), want.takenBy);
        EXPECT_EQ(line.value("portable_valid_utf8", Json()), want.validUtf8);
    }
    // A rename onto an existing name would leave one entry fewer, so an equal count shows that all
    // 15 are still there.
    EXPECT_EQ(dir.Names().size(), before.size()) << "no entry replaced";
    EXPECT_TRUE(dir.Names().count("02 SONG.mp3"));
    EXPECT_TRUE(dir.Names().count("intro.mp3"));
}

// Two entries that keep names FAT takes for one are both kept, and the second is listed as one
// that would not copy, in people's lines and in JSON.
TEST(CliPortable, ListsTwinsThatKeepTheirNamesAsNotCopying) {
    TempDirectory dir;
    // The temporary folder must be on a file system that tells case apart; otherwise the first two
    // names would be a single file. In byte order "LIVE" comes before "Live", which makes "Live"
    // the second of the pair.
    for (std::string_view name : {"LIVE.mp3", "Live.mp3", "Solo.mp3"}) {
        dir.AddFile(name);
    }
    // All three names count as clean, since none has a number or a refused character. The twin is
    // therefore only mentioned and does not change the counts.
    const CliResult preview = RunCli({"--portable", "-n", dir.path()});
    EXPECT_EQ(preview.out,
              "'Live.mp3': kept: one name on FAT and exFAT with 'LIVE.mp3'\n"
              "dry run, nothing changed: 0 would be renamed, 3 already clean, 0 would not be "
              "renamed\n")
        << preview.err;
    const std::map<std::string, Json> entries =
        EntriesOf(RunCli({"--portable", "-n", "--json", dir.path()}).out);
    // The link goes one way, from the later entry to the earlier one. The two checks below hold
    // that neither the first twin nor an unrelated file gets the field.
    EXPECT_EQ(entries.at("Live.mp3").value("portable_twin_of", Json()), "LIVE.mp3");
    EXPECT_FALSE(entries.at("LIVE.mp3").contains("portable_twin_of"));
    EXPECT_FALSE(entries.at("Solo.mp3").contains("portable_twin_of"));
}

}  // namespace
}  // namespace kestrava::testing
