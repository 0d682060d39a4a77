// Who holds the name a refused entry wanted: an entry of the same run, or one already there.
#include "run/name_holders.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kestrava {
namespace {

// One entry as a run would have reported it, so that the search can be tested on reports built by
// hand, without a file system.
struct Met {
    std::string name;
    std::string newName;
    Outcome outcome;
    Reason reason;
};

// `holders` has one element for each entry of `run`, at the same index. An empty one means that no
// entry of the run took the name.
struct HoldersCase {
    const char* label;
    std::vector<Met> run;  // in the order the run met them
    std::vector<std::string> holders;
};

// GoogleTest finds this by the type's namespace, so it must stay beside HoldersCase. Failures then
// show the label instead of raw bytes.
void PrintTo(const HoldersCase& c, std::ostream* out) {
    *out << c.label;
}

constexpr Outcome kRenamed = Outcome::Renamed;
constexpr Outcome kRefused = Outcome::NotRenamed;

// Only a renamed entry can be a holder. In the case with four entries, "01 x.mp3" also has "x.mp3"
// as its new name but was left out, so both refusals point to "02 x.mp3".
const HoldersCase kHoldersCases[] = {
    {"NoneRefused",
     {{"01 a.mp3", "a.mp3", kRenamed, Reason::None},
      {"b.mp3", "b.mp3", Outcome::AlreadyClean, Reason::None}},
     {"", ""}},
    {"TakenByAnEntryOfTheRun",
     {{"01 - Intro.mp3", "Intro.mp3", kRenamed, Reason::None},
      {"02 - Intro.mp3", "Intro.mp3", kRefused, Reason::TargetExists}},
     {"", "01 - Intro.mp3"}},
    {"BorneByAnEntryAlreadyThere",
     {{"05 Song.mp3", "Song.mp3", kRefused, Reason::TargetExists},
      {"Song.mp3", "Song.mp3", Outcome::AlreadyClean, Reason::None}},
     {"", ""}},
    {"WantedThriceGoesToTheFirstRenamed",
     {{"01 x.mp3", "x.mp3", Outcome::LeftOut, Reason::None},
      {"02 x.mp3", "x.mp3", kRenamed, Reason::None},
      {"03 x.mp3", "x.mp3", kRefused, Reason::TargetExists},
      {"04 x.mp3", "x.mp3", kRefused, Reason::TargetExists}},
     {"", "", "02 x.mp3", "02 x.mp3"}},
    {"OtherRefusalsNameNoOne",
     {{"01.mp3", ".mp3", kRefused, Reason::WouldBeHidden},
      {"02 .mp3", ".mp3", kRefused, Reason::WouldBeHidden}},
     {"", ""}},
};

class FindNameHoldersTest : public ::testing::TestWithParam<HoldersCase> {};

TEST_P(FindNameHoldersTest, NamesTheEntryThatTakesTheName) {
    const HoldersCase& c = GetParam();
    RunReport report;
    for (const Met& met : c.run) {
        report.Add(met.name, met.newName, met.outcome, met.reason, 0);
    }
    const std::vector<std::string_view> holders = FindNameHolders(report);
    // The views are copied into strings because vectors of different element types cannot be
    // compared.
    EXPECT_EQ(std::vector<std::string>(holders.begin(), holders.end()), c.holders);
}

// The labels become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Core, FindNameHoldersTest, ::testing::ValuesIn(kHoldersCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace kestrava
