// The run with tags: the digits a tag names stay, the refusals stay as they are, and tags are
// asked for only where the default rule would strip something, and only where the naming chosen
// reads tags at all.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "platform/memory_file_system.h"
#include "run/batch_rename.h"
#include "table_tags.h"

namespace kestrava {
namespace {

using testing::TableTags;

class StopAtOnce : public RunObserver {
public:
    bool StopRequested() override { return true; }
};

const std::map<std::string, EntryTags> kTags = {
    {"10 - 10 Years Today.mp3", {"10 Years Today", "Bullet For My Valentine"}},
    {"03_2Pac - Changes.mp3", {"Changes", "2Pac"}},
    {"07 - 1979.mp3", {"1979", ""}},
    {"08 - 1999.mp3", {"1999", ""}},
    {"1999.mp3", {"1999", ""}},
    {"01 - 1.mp3", {"1", ""}},
    {"05 - Intro.mp3", {"Intro", ""}},
};

MemoryFileSystem Directory() {
    MemoryFileSystem fs;
    for (const auto& [name, tags] : kTags) {
        fs.AddFile(name);
    }
    // No tags for these two.
    fs.AddFile("09 - 9 Crimes.mp3");
    fs.AddFile("2009.mp3");
    return fs;
}

const std::string_view kMasks[] = {"*.mp3"};

TEST(RenameBatchTagsTest, KeepsTheDigitsTheTagsNameAndRefusesAsBefore) {
    MemoryFileSystem fs = Directory();
    const TableTags tags(kTags);
    RunChoices options;
    options.naming.useTags = true;
    options.tags = &tags;
    RunObserver observer;
    const RunReport report = RenameBatch(fs, "/music/", kMasks, options, observer);

    struct Row {
        const char* newName;
        Outcome outcome;
        Reason reason;
        KeptBy keptBy;
    };
    const std::map<std::string, Row> expected = {
        {"01 - 1.mp3", {"1.mp3", Outcome::Renamed, Reason::None, KeptBy::Title}},
        {"03_2Pac - Changes.mp3",
         {"2Pac - Changes.mp3", Outcome::Renamed, Reason::None, KeptBy::Artist}},
        {"05 - Intro.mp3", {"Intro.mp3", Outcome::Renamed, Reason::None, KeptBy::None}},
        {"07 - 1979.mp3", {"1979.mp3", Outcome::Renamed, Reason::None, KeptBy::Title}},
        {"08 - 1999.mp3", {"1999.mp3", Outcome::NotRenamed, Reason::TargetExists, KeptBy::Title}},
        {"09 - 9 Crimes.mp3", {"Crimes.mp3", Outcome::Renamed, Reason::None, KeptBy::None}},
        {"10 - 10 Years Today.mp3",
         {"10 Years Today.mp3", Outcome::Renamed, Reason::None, KeptBy::Title}},
        {"1999.mp3", {"1999.mp3", Outcome::AlreadyClean, Reason::None, KeptBy::Title}},
        {"2009.mp3", {".mp3", Outcome::NotRenamed, Reason::WouldBeHidden, KeptBy::None}},
    };
    ASSERT_EQ(report.size(), expected.size());
    for (std::size_t i = 0; i < report.size(); ++i) {
        const EntryReport entry = report[i];
        const Row& row = expected.at(std::string(entry.name));
        SCOPED_TRACE(std::string(entry.name));
        EXPECT_EQ(entry.newName, row.newName);
        EXPECT_EQ(entry.outcome, row.outcome);
        EXPECT_EQ(entry.reason, row.reason);
        EXPECT_EQ(entry.keptBy, row.keptBy);
    }
    // "1999.mp3" is read as well: the default rule would strip all of its "1999".
    std::set<std::string> stripped;
    for (const auto& [name, row] : expected) {
        stripped.insert(name);
    }
    EXPECT_EQ(tags.asked(), stripped);
}

TEST(RenameBatchTagsTest, CleanNamesAndUnreachedMasksCostNoRead) {
    MemoryFileSystem fs;
    fs.AddFile("Intro.mp3");
    fs.AddFile("1999 .mp3");
    const TableTags tags({});
    RunChoices options;
    options.naming.useTags = true;
    options.tags = &tags;
    RunObserver observer;
    RenameBatch(fs, "/music/", kMasks, options, observer);
    EXPECT_EQ(tags.asked(), std::set<std::string>{"1999 .mp3"});

    MemoryFileSystem stopped = Directory();
    const TableTags unread(kTags);
    options.tags = &unread;
    StopAtOnce stop;
    const std::string_view twoMasks[] = {"*.mp3", "*.MP3"};
    const RunReport report = RenameBatch(stopped, "/music/", twoMasks, options, stop);
    EXPECT_EQ(report.notReached(), report.size());
    // The stop is asked about before any tag is read (over a share each read waits for the
    // server): a run stopped at once reads none.
    EXPECT_TRUE(unread.asked().empty());
}

// Which tags a run reads is decided in the core, whatever source a front end hands it: none
// unless the naming reads tags, then only those that could change a new name.
struct TagsReadCase {
    const char* label;
    NamingChoices naming;
    std::set<std::string> asked;
};

std::set<std::string> EveryName() {
    std::set<std::string> names = {"09 - 9 Crimes.mp3", "2009.mp3"};
    for (const auto& [name, tags] : kTags) {
        names.insert(name);
    }
    return names;
}

const TagsReadCase kTagsReadCases[] = {
    {"TheTextsRuleReadsNone", {}, {}},
    {"EscapedSpacesReadNone", {.replaceEscapedSpaces = true}, {}},
    // Every name here begins with a digit: the rule would strip each.
    {"TagAwareRuleReadsWhatItWouldStrip", {.useTags = true}, EveryName()},
    // "NN - " is the folder's numbering; only "03_" stands outside it.
    {"AlbumReadsOnlyItsDoubts", {.album = true}, {"03_2Pac - Changes.mp3"}},
    {"AlbumWithTagsReadsOnlyItsDoubts",
     {.useTags = true, .album = true},
     {"03_2Pac - Changes.mp3"}},
    // Padding reads the same numbering, and the same doubts.
    {"PadReadsOnlyItsDoubts", {.pad = true}, {"03_2Pac - Changes.mp3"}},
    {"PadWithTagsReadsOnlyItsDoubts", {.useTags = true, .pad = true}, {"03_2Pac - Changes.mp3"}},
};

class TagsReadTest : public ::testing::TestWithParam<TagsReadCase> {};

TEST_P(TagsReadTest, OnlyWhereTheNamingCouldUseThem) {
    const TagsReadCase& c = GetParam();
    MemoryFileSystem fs = Directory();
    const TableTags tags(kTags);
    RunObserver observer;
    RenameBatch(fs, "/music/", kMasks, {.naming = c.naming, .tags = &tags}, observer);
    EXPECT_EQ(tags.asked(), c.asked);
}

INSTANTIATE_TEST_SUITE_P(Core, TagsReadTest, ::testing::ValuesIn(kTagsReadCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace kestrava
