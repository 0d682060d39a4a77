// Names as a directory that ignores letter case compares them: every script's letters folded
// as Unicode folds them, and names that are not UTF-8 still compared byte for byte apart from
// their ASCII letters.
#include "naming/case_folding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kestrava {
namespace {

// Each row folds both names and compares the results with each other, so it shows whether the two
// match but not what the folded text is; the next test pins that. "\xC3\x89T\xFF" shows the rule
// for broken names: C3 89 would be É, but the stray FF makes the whole name invalid UTF-8, so only
// the T folds and the name stays apart from its lower-case twin.
TEST(CaseFoldingTest, NamesThatDifferOnlyInCaseFoldAlike) {
    const struct {
        const char* label;
        std::string a;
        std::string b;
        bool alike;
    } cases[] = {
        {"Ascii", "SONG.mp3", "song.MP3", true},
        {"LatinOne", "ÉTÉ.mp3", "été.mp3", true},
        {"PolishStrokeAndAcute", "ŁÓDŹ.mp3", "Łódź.mp3", true},
        {"GreekWithTonos", "ΣΟΦΊΑ.mp3", "Σοφία.mp3", true},
        {"GreekFinalSigma", "ΟΔΥΣΣΕΥΣ.mp3", "Οδυσσευς.mp3", true},
        {"CyrillicYo", "ЁЛКА.ogg", "ёлка.ogg", true},
        {"CyrillicBeyondBasic", "ҐАНОК.ogg", "ґанок.ogg", true},
        {"ArmenianLetters", "ԱՐԱՄ.wav", "արամ.wav", true},
        {"SharpSFoldsToTwoLetters", "Straße.mp3", "STRASSE.mp3", true},
        {"AccentsStay", "été.mp3", "ete.mp3", false},
        {"StrokeStays", "Łódź.mp3", "Lodz.mp3", false},
        {"DigitsStay", "01 A.mp3", "02 a.mp3", false},
        {"InvalidUtf8AsciiFolded", "SONG\xFF.mp3", "song\xFF.mp3", true},
        {"InvalidUtf8OtherBytesKept", "\xCF\xC5\xD1\xCD\xDF.mp3", "\xEF\xE5\xF1\xED\xFF.mp3",
         false},
        {"InvalidUtf8KeepsItsLettersUnfolded", "\xC3\x89T\xFF", "\xC3\xA9t\xFF", false},
        {"InvalidAndValidSpellingsDiffer", "\xC3\x89T\xFF", "\xC3\x89T", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Both sides are booleans, so a bare failure would say only true or false; the streamed
        // foldings show where the names part.
        EXPECT_EQ(FoldedCase(c.a) == FoldedCase(c.b), c.alike)
            << FoldedCase(c.a) << " / " << FoldedCase(c.b);
    }
}

// The folded text is a form to compare by, not plain lower case: the ς that ends "Οδυσσευς"
// becomes σ, and ß becomes two letters.
TEST(CaseFoldingTest, FoldsToUnicodesFullFolding) {
    const struct {
        const char* label;
        std::string name;
        std::string folded;
    } cases[] = {
        {"AsciiOnly", "01 - Intro.MP3", "01 - intro.mp3"},
        {"Greek", "ΣΟΦΊΑ", "σοφία"},
        {"FinalSigmaAsSigma", "Οδυσσευς", "οδυσσευσ"},
        {"SharpS", "Straße", "strasse"},
        {"Polish", "ŁÓDŹ", "łódź"},
        {"Empty", "", ""},
        // Not UTF-8: ASCII letters folded, every other byte as it was.
        {"LoneContinuationByte",
         "A\x80"
         "B",
         "a\x80"
         "b"},
        {"CutShortSequence", "Ab\xC5", "ab\xC5"},
        {"EncodedSurrogate", "X\xED\xA0\x80Y", "x\xED\xA0\x80y"},
        {"Windows1251", "\xCF\xC5\xD1\xCD\xDF.MP3", "\xCF\xC5\xD1\xCD\xDF.mp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(FoldedCase(c.name), c.folded);
    }
}

// An ASCII letter wins wherever it stands: for "Звезда.mp3" both functions pass over the Cyrillic
// and swap the m of the extension. They part only where a name has no ASCII letter, as in "01
// Звезда".
TEST(CaseFoldingTest, SwapsTheFirstLetterToAskTheDirectory) {
    const struct {
        const char* label;
        std::string name;
        // nullopt says there is no letter to swap, so a caller cannot mistake the unchanged name
        // for another spelling.
        std::optional<std::string> ascii;
        std::optional<std::string> any;
    } cases[] = {
        {"AsciiLetter", "01 song.mp3", "01 Song.mp3", "01 Song.mp3"},
        {"AsciiBeforeOthers", "Звезда.mp3", "Звезда.Mp3", "Звезда.Mp3"},
        {"CyrillicOnly", "01 Звезда", std::nullopt, "01 звезда"},
        {"GreekOnly", "05 σοφία", std::nullopt, "05 Σοφία"},
        {"NoLetter", "01 - 02", std::nullopt, std::nullopt},
        {"NotUtf8", "01 \xC7\xE2\xE5\xE7\xE4\xE0", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(WithFirstAsciiLetterCaseSwapped(c.name), c.ascii);
        EXPECT_EQ(WithFirstLetterCaseSwapped(c.name), c.any);
    }
}

}  // namespace
}  // namespace kestrava
