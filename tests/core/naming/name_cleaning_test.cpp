/*
 * Checks the cleaning of a file name, which strips a leading run of digits, spaces, '#', '_' and
 * '-' and then, if asked, turns each "%20" into a space. One table drives both the parameterized
 * test, which compares results with their expected text, and a plain test that cleans each result
 * again. Two more tests go beyond the table: one puts each of the 256 byte values in front of a
 * name, the other calls ReplaceAllOccurrences directly.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "naming/name_cleaning.h"

namespace kestrava {
namespace {

struct CleaningCase {
    const char* label;
    std::string name;
    bool replaceEscapedSpaces;
    std::string expected;
};

// gtest finds this by argument-dependent lookup; without it, a failure would dump the raw bytes of
// the struct.
void PrintTo(const CleaningCase& c, std::ostream* out) {
    *out << c.label;
}

// "01 - Песня.mp3" in Windows-1251: not valid UTF-8, and must pass through byte for byte.
const std::string kCp1251Title = "\xCF\xE5\xF1\xED\xFF.mp3";

// The strip runs before the replacement: "%2001 Song.mp3" stops at '%', so its 01 survives and the
// result is " 01 Song.mp3".
const CleaningCase kCleaningCases[] = {
    {"DigitsSpaceHyphen", "01 - Intro.mp3", false, "Intro.mp3"},
    {"HashAndUnderscore", "#07_Song.ogg", false, "Song.ogg"},
    {"RunStartingWithSpaceAndHyphen", " - 05 Song.wav", false, "Song.wav"},
    {"DotStopsTheRun", "12. Title.mp3", false, ". Title.mp3"},
    {"OnlyTheExtensionLeft", "01.mp3", false, ".mp3"},
    {"DigitsInsideStay", "Track 01.mp3", false, "Track 01.mp3"},
    {"TitleDigitGoesToo", "2 Unlimited - Get Ready.mp3", false, "Unlimited - Get Ready.mp3"},
    {"Utf8Cyrillic", "01 - Песня.mp3", false, "Песня.mp3"},
    {"Cp1251Cyrillic", "01 - " + kCp1251Title, false, kCp1251Title},
    {"InvalidUtf8AfterRun", "07 \xFF\xFE\x80.ogg", false, "\xFF\xFE\x80.ogg"},
    {"TabIsNotInTheSet", "\t01 Song.mp3", false, "\t01 Song.mp3"},
    {"EscapesKeptWithoutFlag", "01%20Intro%20Theme.mp3", false, "%20Intro%20Theme.mp3"},
    {"EscapesReplacedAfterStrip", "01%20Intro%20Theme.mp3", true, " Intro Theme.mp3"},
    {"PercentStopsTheRun", "%2001 Song.mp3", true, " 01 Song.mp3"},
    {"TwoLeadingEscapes", "%20%20Song.mp3", true, "  Song.mp3"},
    {"ReplacementNotSearchedAgain", "%%2020.mp3", true, "% 20.mp3"},
    {"PartialEscapeStays", "Song%2.mp3", true, "Song%2.mp3"},
    {"OnlySetCharacters", "2009", false, ""},
    {"OnlySetCharactersWithFlag", "1 2 - 3", true, ""},
    {"EmptyName", "", true, ""},
    {"NameOf255Bytes", "01 " + std::string(248, 'x') + ".mp3", false,
     std::string(248, 'x') + ".mp3"},
    {"NewlineKept", "01\nSong.mp3", false, "\nSong.mp3"},
};

class CleanFileNameTest : public ::testing::TestWithParam<CleaningCase> {};

TEST_P(CleanFileNameTest, GivesTheCleanedName) {
    const CleaningCase& c = GetParam();
    EXPECT_EQ(CleanFileName(c.name, {.replaceEscapedSpaces = c.replaceEscapedSpaces}), c.expected);
}

// Labels become test names, so each must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CleanFileNameTest, ::testing::ValuesIn(kCleaningCases),
                         [](const auto& info) { return std::string(info.param.label); });

// With the flag this would not hold: " 01 Song.mp3", made from "%2001 Song.mp3", would lose its "
// 01 " on a second pass.
TEST(CleanFileNameTest, CleaningTwiceChangesNothingWithoutTheFlag) {
    for (const CleaningCase& c : kCleaningCases) {
        const std::string once = CleanFileName(c.name, {});
        EXPECT_EQ(CleanFileName(once, {}), once) << c.label;
    }
}

// Every byte at the front of a name: exactly the digits, space, '#', '_' and '-' go, and a run of
// them all goes at once.
TEST(CleanFileNameTest, StripsExactlyTheFourteenCharactersFromTheFront) {
    const std::string stripped = "0123456789 #_-";
    // An int counter, since an unsigned char would wrap from 255 to 0 and never end the loop.
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        const std::string name = std::string(1, c) + "x.mp3";
        // For byte 0 this finds nothing, because std::string::find does not count the terminator.
        const bool strips = stripped.find(c) != std::string::npos;
        EXPECT_EQ(CleanFileName(name, {}), strips ? "x.mp3" : name) << "byte " << byte;
    }
    EXPECT_EQ(CleanFileName(stripped + "x.mp3", {}), "x.mp3");
    EXPECT_EQ(CleanFileName("-_# 9876543210x.mp3", {}), "x.mp3");
}

TEST(ReplaceAllOccurrencesTest, ReplacesLeftToRightWithoutOverlap) {
    EXPECT_EQ(ReplaceAllOccurrences("aaaa", "aa", "b"), "bb");
    EXPECT_EQ(ReplaceAllOccurrences("aaa", "aa", "a"), "aa");
    EXPECT_EQ(ReplaceAllOccurrences("xyz", "q", "w"), "xyz");
    EXPECT_EQ(ReplaceAllOccurrences("", "%20", " "), "");
    // An empty search text matches at every position, so it must be treated as nothing to replace.
    EXPECT_EQ(ReplaceAllOccurrences("abc", "", "-"), "abc");
    // The replacement holds the search text, so the search must go on after it or it would never
    // end.
    EXPECT_EQ(ReplaceAllOccurrences("%20", "%20", "%20%20"), "%20%20");
}

}  // namespace
}  // namespace kestrava
