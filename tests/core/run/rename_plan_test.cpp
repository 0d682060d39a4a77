// The plan of a folder: what becomes of each entry, from its name and the user's choices alone.
#include "run/rename_plan.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kestrava {
namespace {

// Hands PlanFolder lists of names held in memory, with no folder on disk behind them. Each row of
// the table becomes a test of its own, a folder of one entry, and all rows share the same naming
// choice and exclusions. The tag test plans three names together, because it checks how tags are
// matched to entries by index.
struct PlanCase {
    const char* label;
    std::string name;
    // Compared for refused and left-out entries too: "03 - Kept.mp3" is left out, yet its plan
    // still carries "Kept.mp3".
    std::string newName;
    Decision decision;
    Reason reason;
};

void PrintTo(const PlanCase& c, std::ostream* out) {
    *out << c.label;
}

const PlanCase kPlanCases[] = {
    {"Renamed", "01 - Intro.mp3", "Intro.mp3", Decision::Rename, Reason::None},
    {"AlreadyClean", "Intro.mp3", "Intro.mp3", Decision::AlreadyClean, Reason::None},
    {"NothingLeft", "2009", "", Decision::Refused, Reason::UnusableName},
    {"OnlyDots", "1..", "..", Decision::Refused, Reason::UnusableName},
    {"WouldHide", "01.mp3", ".mp3", Decision::Refused, Reason::WouldBeHidden},
    {"HiddenStaysHidden", ".01 Hidden.mp3", ".01 Hidden.mp3", Decision::AlreadyClean, Reason::None},
    {"EscapesTurnedIntoSpaces", "02%20Rain%20Song.mp3", " Rain Song.mp3", Decision::Rename,
     Reason::None},
    {"ChosenToLeave", "03 - Kept.mp3", "Kept.mp3", Decision::LeftOut, Reason::None},
    {"OwnJournal", "1.journal", ".journal", Decision::LeftOut, Reason::OwnJournal},
};

class FolderPlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(FolderPlanTest, DecidesFromTheNameAlone) {
    const PlanCase& c = GetParam();
    NameList names;
    names.Add(c.name);
    const std::vector<std::string> chosen = {"03 - Kept.mp3"};
    const LeftAlone leftAlone(chosen, "1.journal");
    const FolderPlan plan = PlanFolder(std::move(names), {.replaceEscapedSpaces = true}, leftAlone);
    // Stops the test here on a wrong size, since the lines below index element 0.
    ASSERT_EQ(plan.entries.size(), 1U);
    EXPECT_EQ(plan.newNames[0], c.newName);
    EXPECT_EQ(plan.entries[0].decision, c.decision);
    EXPECT_EQ(plan.entries[0].reason, c.reason);
    EXPECT_EQ(plan.Renames().size(), c.decision == Decision::Rename ? 1U : 0U);
}

// The label ends the test's name, so GoogleTest needs it unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Core, FolderPlanTest, ::testing::ValuesIn(kPlanCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Tags are read only for names the rule would strip, and keep the digits they name.
TEST(FolderPlanTagsTest, TagsOfNamesWorthThemKeepDigits) {
    NameList names;
    for (const char* name : {"01 - 1979.mp3", "Clean.mp3", "02 - Intro.mp3"}) {
        names.Add(name);
    }
    const NamingChoices naming{.useTags = true};
    // Indexes into names, which must be asked for before the list is moved into PlanFolder;
    // "Clean.mp3" at 1 has nothing to strip.
    EXPECT_EQ(EntriesWorthTags(names, naming), (std::vector<std::size_t>{0, 2}));
    // Parallel to those indexes, not to the names: the second element belongs to entry 2.
    const std::vector<EntryTags> tags = {{"1979", ""}, {"Intro", ""}};
    const FolderPlan plan = PlanFolder(std::move(names), naming, {}, tags);
    EXPECT_EQ(plan.newNames[0], "1979.mp3");
    EXPECT_EQ(plan.keptBy, (std::vector<KeptBy>{KeptBy::Title, KeptBy::None, KeptBy::None}));
    const std::vector<PlannedRename> renames = plan.Renames();
    ASSERT_EQ(renames.size(), 2U);
    // Renames() leaves out the clean entry, so its element 1 is entry 2.
    EXPECT_EQ(renames[1].from, "02 - Intro.mp3");
    EXPECT_EQ(renames[1].to, "Intro.mp3");
}

}  // namespace
}  // namespace kestrava
