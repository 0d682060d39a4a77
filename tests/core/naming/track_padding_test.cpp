// Track numbers written at the folder's width: the shapes the album numbering reads, numbers
// that are not the folder's, tags, and that a run over its own result renames nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "naming/track_padding.h"

namespace kestrava {
namespace {

using Names = std::vector<std::string>;

// What one run gives back, with the new names as strings of their own so that they can be compared
// or fed into another run.
struct Padded {
    Names newNames;
    std::vector<PadEntry> entries;
};

// Runs the padding over `names` as one folder. Tags, when given, go by position, one element for
// each name; the default empty span means a run without tags.
Padded PadOf(const Names& names, bool replaceEscapedSpaces = false,
             std::span<const std::optional<AlbumTags>> tags = {}) {
    // The views borrow the bytes of `names`, which callers often pass as a temporary. It lives
    // until the full call expression ends, so the views hold for the whole run.
    const std::vector<std::string_view> views(names.begin(), names.end());
    TrackPadding padding =
        PadTrackNumbers(views, {.replaceEscapedSpaces = replaceEscapedSpaces, .pad = true}, tags);
    Padded run{{}, std::move(padding.entries)};
    for (std::size_t i = 0; i < padding.newNames.size(); ++i) {
        // Copies the bytes, so the result depends neither on `padding` nor on the caller's names.
        run.newNames.emplace_back(padding.newNames[i]);
    }
    return run;
}

// The names of tracks `first` to `last`, each printed with `format` ("%d - Song.mp3").
Names Tracks(int first, int last, const char* format) {
    // `format` must take exactly one int. A `first` above `last` gives an empty list.
    Names names;
    for (int track = first; track <= last; ++track) {
        char name[64];
        // The size limit cuts a longer name at 63 characters instead of writing past the buffer,
        // so formats have to stay short for the expected names to be whole.
        std::snprintf(name, sizeof name, format, track);
        names.emplace_back(name);
    }
    return names;
}

// Takes the first list by value, so appending leaves the caller's list alone.
Names Joined(Names first, const Names& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

struct PadCase {
    const char* name;
    Names names;
    Names expected;
    bool replaceEscapedSpaces = false;
};

void PrintTo(const PadCase& test, std::ostream* os) {
    *os << test.name;
}

class PadShapes : public ::testing::TestWithParam<PadCase> {};

// The second half guards against padding that feeds on itself: a written "02-7 Days.mp3" must
// still be read as track 2 of its folder, and a width must not grow from run to run.
TEST_P(PadShapes, WritesTheFolderWidthAndASecondRunChangesNothing) {
    const PadCase& test = GetParam();
    const Names once = PadOf(test.names, test.replaceEscapedSpaces).newNames;
    EXPECT_EQ(once, test.expected);
    // The new names go in as a complete folder, since the width and the shape of the numbers
    // depend on all of them together.
    EXPECT_EQ(PadOf(once, test.replaceEscapedSpaces).newNames, once) << "a second run changed it";
}

// The width follows the highest track number but is at least two digits: 12 tracks give "01", 120
// give "001", and three tracks still give "01". Surplus zeros go, so "001" among 12 tracks becomes
// "01". Sides such as "A1" are the exception: they keep one digit until that side reaches ten, and
// then only that side is padded. Numbers such as "101" hold disc and track together and stay as
// they are.
const PadCase kPadCases[] = {
    {"OneToNineAmongTenToTwelve", Tracks(1, 12, "%d - Song.mp3"), Tracks(1, 12, "%02d - Song.mp3")},
    {"OneToNinetyNineAmongHundredToHundredTwenty", Tracks(1, 120, "%d. Song.mp3"),
     Tracks(1, 120, "%03d. Song.mp3")},
    {"AlreadyAtWidth", Tracks(1, 12, "%02d - Song.mp3"), Tracks(1, 12, "%02d - Song.mp3")},
    {"WiderThanTheFolderLosesOnlyZeros", Tracks(1, 12, "%03d Song.mp3"),
     Tracks(1, 12, "%02d Song.mp3")},
    {"UnderscoreSeparator", Tracks(1, 3, "%d_Song.mp3"), Tracks(1, 3, "%02d_Song.mp3")},
    {"CdPrefixPadsTheTrackNotTheDisc",
     {"CD1 - 1 - Intro.mp3", "CD1 - 2 - Song.mp3", "CD2 - 1 - Outro.mp3", "CD2 - 2 - End.mp3"},
     {"CD1 - 01 - Intro.mp3", "CD1 - 02 - Song.mp3", "CD2 - 01 - Outro.mp3", "CD2 - 02 - End.mp3"}},
    {"DiscDashTrack",
     {"1-1 Intro.mp3", "1-2 Song.mp3", "1-7 Outro.mp3", "1-3 Bonus.mp3", "2-1 Next.mp3"},
     {"1-01 Intro.mp3", "1-02 Song.mp3", "1-07 Outro.mp3", "1-03 Bonus.mp3", "2-01 Next.mp3"}},
    {"DiscDotTrack",
     {"1.1 Intro.mp3", "1.2 Song.mp3", "2.1 Outro.mp3"},
     {"1.01 Intro.mp3", "1.02 Song.mp3", "2.01 Outro.mp3"}},
    {"SidesBelowTenStay",
     {"A1 Intro.mp3", "A2 Song.mp3", "B1 Outro.mp3", "B2 End.mp3"},
     {"A1 Intro.mp3", "A2 Song.mp3", "B1 Outro.mp3", "B2 End.mp3"}},
    {"ASideOfTenPadsOnlyItself", Joined(Tracks(1, 10, "A%d Song.mp3"), {"B1 Outro.mp3"}),
     Joined(Tracks(1, 10, "A%02d Song.mp3"), {"B1 Outro.mp3"})},
    {"TitlesStartingWithDigitsKeepThem",
     {"1 - 7 Days.mp3", "2 - 1984.mp3", "3 - 99 Luftballons.mp3", "4 - 2 + 2 = 5.mp3"},
     {"01 - 7 Days.mp3", "02 - 1984.mp3", "03 - 99 Luftballons.mp3", "04 - 2 + 2 = 5.mp3"}},
    // "2-7 Days" reads as disc 2 track 7 on its own, and as track 2 in its folder.
    {"TitleGluedToTheNumber",
     {"1-Intro.mp3", "2-7 Days.mp3", "3-Outro.mp3"},
     {"01-Intro.mp3", "02-7 Days.mp3", "03-Outro.mp3"}},
    {"Brackets",
     {"[1] Intro.mp3", "[2] Song.mp3", "(3) Outro.mp3"},
     {"[01] Intro.mp3", "[02] Song.mp3", "(03) Outro.mp3"}},
    {"TrackWord",
     {"Track 1 - Intro.mp3", "Track 2 - Song.mp3"},
     {"Track 01 - Intro.mp3", "Track 02 - Song.mp3"}},
    {"HundredsHoldDiscAndTrack",
     {"101 Intro.mp3", "102 Song.mp3", "201 Outro.mp3"},
     {"101 Intro.mp3", "102 Song.mp3", "201 Outro.mp3"}},
    // The folder's shape takes the first three; the fourth has a number on its own evidence
    // ('.' after it), the fifth has none.
    {"MixedSeparators",
     {"1 - a.mp3", "2 - b.mp3", "3 - c.mp3", "4. d.mp3", "5 e.mp3"},
     {"01 - a.mp3", "02 - b.mp3", "03 - c.mp3", "04. d.mp3", "5 e.mp3"}},
    {"LoneFileWithoutEvidence", {"7 Days.mp3"}, {"7 Days.mp3"}},
    {"LoneFileWithEvidence", {"7 - Intro.mp3"}, {"07 - Intro.mp3"}},
    {"NumberNotOfTheFolder",
     {"99 Luftballons.mp3", "Intro.mp3", "Outro.mp3"},
     {"99 Luftballons.mp3", "Intro.mp3", "Outro.mp3"}},
    {"NoNumbers",
     {"Intro.mp3", "1984.mp3", ".hidden", "-"},
     {"Intro.mp3", "1984.mp3", ".hidden", "-"}},
    {"EscapedSpaces",
     {"1%20-%20Intro.mp3", "2%20-%20Song%20Two.mp3"},
     {"01 - Intro.mp3", "02 - Song Two.mp3"},
     true},
    {"TrackZero",
     {"0 - Hidden.mp3", "1 - Intro.mp3", "2 - Song.mp3"},
     {"00 - Hidden.mp3", "01 - Intro.mp3", "02 - Song.mp3"}},
};

INSTANTIATE_TEST_SUITE_P(TrackPadding, PadShapes, ::testing::ValuesIn(kPadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One folder holds a name for each of several outcomes. "02 - b.mp3" already has two digits and is
// AtWidth, "5 e.mp3" has a number that does not follow the folder's shape, and "CD2 - 1 - f.mp3"
// must yield track 1 on disc 2.
TEST(TrackPadding, SaysWhyEachNameIsWhatItIs) {
    const Padded run = PadOf({"1 - a.mp3", "02 - b.mp3", "3 - c.mp3", "4. d.mp3", "5 e.mp3",
                              "CD2 - 1 - f.mp3", "Intro.mp3"});
    const struct {
        PadReason reason;
        // Empty where no track may be reported; the disc of such a row is not compared.
        std::optional<unsigned> number;
        // 0 stands for a name that gives no disc.
        unsigned disc;
    } expected[] = {
        {PadReason::Padded, 1, 0},
        {PadReason::AtWidth, 2, 0},
        {PadReason::Padded, 3, 0},
        {PadReason::Padded, 4, 0},
        {PadReason::NotFolderNumbering, {}, 0},
        {PadReason::Padded, 1, 2},
        {PadReason::NoTrackNumber, {}, 0},
    };
    // Stops the test here on a mismatch, because the loop indexes both lists with the same `i`.
    ASSERT_EQ(run.entries.size(), std::size(expected));
    for (std::size_t i = 0; i < run.entries.size(); ++i) {
        const PadEntry& entry = run.entries[i];
        EXPECT_EQ(entry.reason, expected[i].reason) << i;
        // Has to be an ASSERT: the lines below dereference the expected number on the strength of
        // the entry having a track.
        ASSERT_EQ(entry.track.has_value(), expected[i].number.has_value()) << i;
        if (entry.track) {
            EXPECT_EQ(entry.track->number, *expected[i].number) << i;
            EXPECT_EQ(entry.track->disc, expected[i].disc) << i;
        }
    }
    // A number without evidence gets a different reason when there is no other file to compare it
    // with: AloneInFolder, not NotFolderNumbering.
    EXPECT_EQ(PadOf({"7 Days.mp3"}).entries[0].reason, PadReason::AloneInFolder);
}

// Each case runs a single file three times: without tags, with them, and once more over its own
// result.
TEST(TrackPadding, TagsSettleTheNamesInDoubt) {
    // Alone, "9 Hidden" is no track number until its own track number tag says so; "7 - Eleven"
    // would be one on its evidence, but its title tag begins with the number.
    const struct {
        const char* name;
        // A track number tag helps only if it equals the number in the name: 9 turns "9
        // Hidden.mp3" into "09 Hidden.mp3", while 3 leaves it alone. For "7 - Eleven.mp3", a title
        // of "7 - Eleven" or an artist of "7" claims the digit and blocks the padding; the title
        // "Eleven" does not.
        AlbumTags tags;
        const char* expected;
        PadReason reason;
    } cases[] = {
        {"9 Hidden.mp3", {.trackNumber = 9, .text = {}}, "09 Hidden.mp3", PadReason::Padded},
        {"9 Hidden.mp3", {.trackNumber = 3, .text = {}}, "9 Hidden.mp3", PadReason::AloneInFolder},
        {"7 - Eleven.mp3",
         {.trackNumber = {}, .text = {"7 - Eleven", "", 0}},
         "7 - Eleven.mp3",
         PadReason::KeptByTitle},
        {"7 - Eleven.mp3",
         {.trackNumber = {}, .text = {"", "7", 0}},
         "7 - Eleven.mp3",
         PadReason::KeptByArtist},
        {"7 - Eleven.mp3",
         {.trackNumber = {}, .text = {"Eleven", "", 0}},
         "07 - Eleven.mp3",
         PadReason::Padded},
    };
    for (const auto& test : cases) {
        // Without tags every one of these names must be reported as in doubt, even "7 -
        // Eleven.mp3", which has evidence for its number.
        ASSERT_TRUE(PadOf({test.name}).entries[0].inDoubt) << test.name;
        const std::vector<std::optional<AlbumTags>> tags{test.tags};
        const Padded run = PadOf({test.name}, false, tags);
        EXPECT_EQ(run.newNames[0], test.expected) << test.name;
        EXPECT_EQ(run.entries[0].reason, test.reason) << test.name;
        // The same tags go in again, so "09 Hidden.mp3" with track number 9 must stay as it is.
        EXPECT_EQ(PadOf(run.newNames, false, tags).newNames, run.newNames) << test.name;
    }
}

}  // namespace
}  // namespace kestrava
