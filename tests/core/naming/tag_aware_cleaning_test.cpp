// The tag-aware cleaning rule alone: names and tags in, new name and the tag that kept digits out.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "naming/name_cleaning.h"
#include "naming/tag_aware_cleaning.h"

namespace kestrava {
namespace {

struct TagCleaningCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits only, as GoogleTest requires.
    const char* label;
    std::string name;
    // Title first, then artist: {"Changes", "2Pac"} with "03_2Pac - Changes.mp3" must give
    // KeptBy::Artist.
    EntryTags tags;
    // Affects the new name but not the search for the tags, which runs over the name as it stands:
    // the title "24%20Hours" is found and "24 Hours" is not.
    bool replaceEscapedSpaces;
    std::string expected;
    // None also covers a tag that is in the name but starts after the removed run, as "Intro" does
    // in "05 - Intro.mp3".
    KeptBy keptBy;
};

// GoogleTest finds this overload by argument lookup and prints the label, not the raw bytes of a
// case; one of them holds a title of 65536 characters.
void PrintTo(const TagCleaningCase& c, std::ostream* out) {
    *out << c.label;
}

// In "12 - 311 - 3 AM.ogg" the artist "311" starts at byte 5 and the title "3 AM" at byte 11, so
// the artist decides where the new name begins. A value followed by another digit does not count:
// the title "1" is passed over in "12 - 5.mp3", but in "11 - 1 Day.mp3" the search goes on to the
// free "1" at byte 5.
const TagCleaningCase kTagCleaningCases[] = {
    // The examples the option exists for.
    {"TitleBeginsWithDigits",
     "10 - 10 Years Today.mp3",
     {"10 Years Today", ""},
     false,
     "10 Years Today.mp3",
     KeptBy::Title},
    {"ArtistBeginsWithADigit",
     "03_2Pac - Changes.mp3",
     {"Changes", "2Pac"},
     false,
     "2Pac - Changes.mp3",
     KeptBy::Artist},
    {"TitleIsAllDigits", "07 - 1979.ogg", {"1979", ""}, false, "1979.ogg", KeptBy::Title},
    {"AlreadyCleanTitle", "1979.mp3", {"1979", ""}, false, "1979.mp3", KeptBy::Title},
    {"DigitOfTheTrackNumberSkipped", "01 - 1.mp3", {"1", ""}, false, "1.mp3", KeptBy::Title},
    {"TitleAfterTheRun", "05 - Intro.mp3", {"Intro", ""}, false, "Intro.mp3", KeptBy::None},
    // Where a value may and may not start the new name.
    {"NoTags", "10 - 10 Years Today.mp3", {}, false, "Years Today.mp3", KeptBy::None},
    {"OnlyAfterTheRun", "01 - Song 99.mp3", {"99", ""}, false, "Song 99.mp3", KeptBy::None},
    {"DigitRightAfterTheValue", "12 - 5.mp3", {"1", ""}, false, ".mp3", KeptBy::None},
    {"LaterFreeOccurrenceFound", "11 - 1 Day.mp3", {"1", ""}, false, "1 Day.mp3", KeptBy::Title},
    {"EarliestOfTwoWins",
     "12 - 311 - 3 AM.ogg",
     {"3 AM", "311"},
     false,
     "311 - 3 AM.ogg",
     KeptBy::Artist},
    {"TitleEarlierThanArtist",
     "02 - 22 - 2.mp3",
     {"22 - 2", "2"},
     false,
     "22 - 2.mp3",
     KeptBy::Title},
    {"SamePlaceCountsAsTitle", "04 - 7.mp3", {"7", "7"}, false, "7.mp3", KeptBy::Title},
    {"WholeNameAsTitle", "19 - 3.mp3", {"19 - 3.mp3", ""}, false, "19 - 3.mp3", KeptBy::Title},
    {"LongerThanTheName", "01 - 1.mp3", {std::string(65536, '1'), ""}, false, ".mp3", KeptBy::None},
    {"CyrillicTitle", "02 - 9 рота.ogg", {"9 рота", ""}, false, "9 рота.ogg", KeptBy::Title},
    {"BytesNotCharacters", "01 - 2\xFF.mp3", {"2\xFF", ""}, false, "2\xFF.mp3", KeptBy::Title},
    {"WholeNameStripped", "2009", {"2009", ""}, false, "2009", KeptBy::Title},
    // The "%20" option after the kept start, as without tags.
    {"EscapesAfterTheKeptDigits",
     "01 - 24%20Hours.mp3",
     {"24%20Hours", ""},
     true,
     "24 Hours.mp3",
     KeptBy::Title},
    {"EscapedTitleNotFound",
     "01 - 24%20Hours.mp3",
     {"24 Hours", ""},
     true,
     " Hours.mp3",
     KeptBy::None},
};

class TagAwareCleaningTest : public ::testing::TestWithParam<TagCleaningCase> {};

TEST_P(TagAwareCleaningTest, KeepsTheDigitsTheTagsName) {
    const TagCleaningCase& c = GetParam();
    const NamingChoices naming{.replaceEscapedSpaces = c.replaceEscapedSpaces};
    std::string newName;
    // The return value says which tag stopped the removal, and the new name comes back through the
    // last argument, so the two are checked apart.
    EXPECT_EQ(CleanFileNameKeepingTags(c.name, c.tags, naming, newName), c.keptBy);
    EXPECT_EQ(newName, c.expected);
    // Whatever the tags, the result is the default one with kept bytes in front.
    EXPECT_TRUE(newName.ends_with(CleanFileName(c.name, naming)));
}

// The label replaces the running index, so a failure reads as
// Cases/TagAwareCleaningTest.KeepsTheDigitsTheTagsName/NoTags.
INSTANTIATE_TEST_SUITE_P(Cases, TagAwareCleaningTest, ::testing::ValuesIn(kTagCleaningCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace kestrava
