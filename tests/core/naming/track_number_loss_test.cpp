/*
 * Checks the yes-or-no answer to whether a rename took more off a file name than its track number.
 * The cases pair an old name with a new one directly, without running any cleaning, so the rule is
 * tested on its own.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "naming/track_number_loss.h"

namespace kestrava {
namespace {

struct LossCase {
    const char* label;
    std::string name;
    std::string newName;
    bool losesMore;
    bool frontIsTrackToken = false;  // the album numbering read the front as the track token
};

void PrintTo(const LossCase& c, std::ostream* out) {
    *out << c.label;
}

// "1-07 Intro.mp3" loses two groups of digits and counts as a loss, while "2-01 Outro.mp3" does
// not, because its flag says that the whole front was the track token. The flag does not excuse
// other changes: "A B.mp3" is not a tail of "01 - A%20B.mp3", so that case still expects true.
const LossCase kLossCases[] = {
    {"TrackNumber", "01 - Intro.mp3", "Intro.mp3", false},
    {"HashAndUnderscore", "#07_Song.ogg", "Song.ogg", false},
    {"OneGroupOfDigits", "2 Unlimited.mp3", "Unlimited.mp3", false},
    {"NothingRemoved", "Intro.mp3", "Intro.mp3", false},
    {"TitleStartingWithANumber", "02 - 99 Luftballons.mp3", "Luftballons.mp3", true},
    {"DigitsGluedToAWord", "03_2Pac - Changes.mp3", "Pac - Changes.mp3", true},
    {"Ordinal", "06-10th_Street.ogg", "th_Street.ogg", true},
    {"EscapedSpaces", "01%20Intro%20Song.mp3", " Intro Song.mp3", true},
    {"Longer", "a.mp3", "ba.mp3", true},
    {"DiscAndTrack", "1-07 Intro.mp3", "Intro.mp3", true},
    {"NumberedDiscAndTrack", "2-01 Outro.mp3", "Outro.mp3", false, true},
    {"NumberedTitleStartingWithANumber", "1-02 99 Luftballons.mp3", "99 Luftballons.mp3", false,
     true},
    {"NumberedEscapedSpaces", "01 - A%20B.mp3", "A B.mp3", true, true},
};

class LosesMoreThanTrackNumberTest : public ::testing::TestWithParam<LossCase> {};

TEST_P(LosesMoreThanTrackNumberTest, Says) {
    const LossCase& c = GetParam();
    EXPECT_EQ(LosesMoreThanTrackNumber(c.name, c.newName, c.frontIsTrackToken), c.losesMore);
}

INSTANTIATE_TEST_SUITE_P(Cases, LosesMoreThanTrackNumberTest, ::testing::ValuesIn(kLossCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace kestrava
