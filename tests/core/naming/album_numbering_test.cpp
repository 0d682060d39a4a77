// The album numbering over whole folders: shapes, numberings, lone names, tags, and that a run
// over its own result renames nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "naming/album_numbering.h"

namespace kestrava {
namespace {

using Names = std::vector<std::string>;

// Entries and new names keep the order of the names given in, so index i in either vector speaks
// of names[i]. The names are held as own strings, so they can outlive the input and be fed
// straight into a second run.
struct Numbered {
    Names newNames;
    std::vector<AlbumEntry> entries;
};

// An empty `tags` span means that no tags were read. When tags are given, the element at index i
// belongs to names[i].
Numbered NumberOf(const Names& names, bool replaceEscapedSpaces = false,
                  std::span<const std::optional<AlbumTags>> tags = {}) {
    // These views point into `names`, which therefore has to stay alive and unchanged until the
    // new names are copied below.
    const std::vector<std::string_view> views(names.begin(), names.end());
    AlbumNumbering numbering =
        NumberAlbum(views, {.replaceEscapedSpaces = replaceEscapedSpaces}, tags);
    // Only the `entries` member is moved out here. `numbering.newNames` is untouched by that move,
    // so the loop below may still read it.
    Numbered run{{}, std::move(numbering.entries)};
    for (std::size_t i = 0; i < numbering.newNames.size(); ++i) {
        run.newNames.emplace_back(numbering.newNames[i]);
    }
    return run;
}

// The names a run gives, and that a second run over them changes none.
Names StableNewNames(const Names& names, bool replaceEscapedSpaces = false) {
    const Names once = NumberOf(names, replaceEscapedSpaces).newNames;
    // EXPECT and not ASSERT, since gtest's ASSERT macros need a function that returns void. A
    // changed second run is recorded as a failure, and the first run's names still go back to the
    // caller.
    EXPECT_EQ(NumberOf(once, replaceEscapedSpaces).newNames, once) << "a second run changed names";
    return once;
}

// Every shape a track number takes, at its first three tracks, before titles that begin with
// digits or "#": the folder's shape strips the token and keeps the title whole.
struct TrackShape {
    const char* label;
    // Called with the track's number, not its index: for "NumberDash", 2 gives "02 - ", which goes
    // straight in front of the title.
    std::function<std::string(int)> prefix;  // the token and separator of track 1, 2 or 3
};

// `format` must hold exactly one int conversion, as nothing checks it at compile time. The buffer
// leaves room for 31 characters and snprintf cuts what goes beyond; the longest prefixes in the
// table below, such as "Track 03 - ", take 11.
std::string Printed(const char* format, int track) {
    char text[32];
    std::snprintf(text, sizeof text, format, track);
    return text;
}

// Each row writes tracks 1 to 3 in one shape. In "DiscHundreds" the leading 1 is the disc, so the
// three tracks print as 101, 102 and 103. A new row is tested against all of kTitles without
// further code, but its label must stay within letters, digits and underscores because it becomes
// part of a test name.
const TrackShape kShapes[] = {
    {"NumberDash", [](int n) { return Printed("%02d - ", n); }},
    {"NumberDot", [](int n) { return Printed("%02d. ", n); }},
    {"NumberSpace", [](int n) { return Printed("%02d ", n); }},
    {"Unpadded", [](int n) { return Printed("%d ", n); }},
    {"NumberUnderscore", [](int n) { return Printed("%02d_", n); }},
    {"GluedDash", [](int n) { return Printed("%02d-", n); }},
    {"DiscDashTrack", [](int n) { return Printed("1-%02d ", n); }},
    {"DiscDotTrack", [](int n) { return Printed("1.%02d ", n); }},
    {"DiscHundreds", [](int n) { return Printed("1%02d ", n); }},
    {"CdPrefix", [](int n) { return Printed("CD2 - %02d - ", n); }},
    {"DiscWord", [](int n) { return Printed("disc 1 - %d ", n); }},
    {"VinylSide", [](int n) { return Printed("B%d ", n); }},
    {"VinylSideLowerCase", [](int n) { return Printed("c%d-", n); }},
    {"SquareBrackets", [](int n) { return Printed("[%02d] ", n); }},
    {"RoundBrackets", [](int n) { return Printed("(%d)", n); }},
    {"TrackWord", [](int n) { return Printed("Track %02d - ", n); }},
};

// Titles that could themselves be taken for a token or its separator: "02-" before "1-2-3" gives
// "02-1-2-3.mp3", which must end as "1-2-3.mp3", and "A1 Steak" begins like a vinyl side.
const char* const kTitles[] = {"7 Days",         "1984",      "#1",      "1-2-3",
                               "2 + 2 = 5",      "3.5 Hours", "12 - 12", "20,000 Leagues",
                               "99 Luftballons", "A1 Steak"};

class ShapeTest : public ::testing::TestWithParam<std::tuple<TrackShape, const char*>> {};

// The title under test sits between two plain ones, whose prefixes show the folder's shape. With
// "NumberDash" and "7 Days" the folder is "01 - Intro.mp3", "02 - 7 Days.mp3", "03 - Outro.mp3",
// and the middle name must stop at "7 Days.mp3". The second run then meets a folder where just
// that one name begins with a number, and must leave it alone.
TEST_P(ShapeTest, LosesOnlyTheTrackToken) {
    const auto& [shape, title] = GetParam();
    const Names names{shape.prefix(1) + "Intro.mp3", shape.prefix(2) + title + ".mp3",
                      shape.prefix(3) + "Outro.mp3"};
    EXPECT_EQ(StableNewNames(names),
              (Names{"Intro.mp3", std::string(title) + ".mp3", "Outro.mp3"}));
    const Numbered run = NumberOf(names);
    // ASSERT, because the next line reads through the optional.
    ASSERT_TRUE(run.entries[1].track.has_value());
    // The number is the track's within its disc: "102 " must give 2 here, not 102.
    EXPECT_EQ(run.entries[1].track->number, 2);
    // Three names that agree on a shape settle the matter, so no tags need to be read for the
    // middle one.
    EXPECT_FALSE(run.entries[1].inDoubt);
}

// Combine pairs every shape with every title: 16 times 10, so 160 tests.
INSTANTIATE_TEST_SUITE_P(ShapesAndTitles, ShapeTest,
                         ::testing::Combine(::testing::ValuesIn(kShapes),
                                            ::testing::ValuesIn(kTitles)),
                         [](const auto& info) {
                             std::string title;
                             // gtest takes only letters, digits and underscores in a test name, so
                             // "2 + 2 = 5" becomes "2___2___5". The cast matters because isalnum
                             // is undefined for a negative char.
                             for (const char c : std::string(std::get<1>(info.param))) {
                                 title += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             // The index keeps test names unique even if two titles come out alike
                             // once their signs are replaced; gtest rejects duplicates.
                             return std::string(std::get<0>(info.param).label) + "_" + title + "_" +
                                    std::to_string(info.index);
                         });

// Whole folders: what each name becomes and why it differs from the default rule.
struct FolderCase {
    const char* label;
    Names names;
    Names expected;
    // One reason for each name, in the same order. None stands where the album numbering has
    // nothing to explain.
    std::vector<AlbumReason> reasons;
    // Last and with a default, so that rows which don't test escapes can leave it out.
    bool replaceEscapedSpaces = false;
};

// gtest finds this through argument-dependent lookup, so it must stay in the namespace of its
// type. Without it a failure would print the parameter as raw bytes.
void PrintTo(const FolderCase& c, std::ostream* out) {
    *out << c.label;
}

using enum AlbumReason;

// The rows pin down where a numbering begins and ends. Gaps are allowed (1, 2, 5, 11), repeats are
// not (1, 1, 1). Names are also kept when stripping would not be final: "01 - 1 Thing" and "02 - 2
// Become 1" would turn into "1 Thing" and "2 Become 1", which again read as tracks 1 and 2. In
// "NumberedTwiceKept" that holds back the whole folder, even "03 - C.mp3".
const FolderCase kFolders[] = {
    {"PaddedWithGaps",
     {"01 - Intro.mp3", "02 - 7 Days.mp3", "05 - Song.mp3", "11 - 1984.mp3"},
     {"Intro.mp3", "7 Days.mp3", "Song.mp3", "1984.mp3"},
     {None, TrackNumberOnly, None, TrackNumberOnly}},
    {"UnpaddedWithGaps",
     {"1 Intro.mp3", "3 3 Libras.mp3", "4 Song.mp3"},
     {"Intro.mp3", "3 Libras.mp3", "Song.mp3"},
     {None, TrackNumberOnly, None}},
    {"TwoDiscsInOneFolder",
     {"1-01 A.mp3", "1-02 7 Days.mp3", "2-01 B.mp3", "2-02 C.mp3"},
     {"A.mp3", "7 Days.mp3", "B.mp3", "C.mp3"},
     {None, TrackNumberOnly, None, None}},
    {"DiscsNumberedByHundreds",
     {"101 A.mp3", "102 B.mp3", "201 C.mp3", "202 2 Become 1.mp3"},
     {"A.mp3", "B.mp3", "C.mp3", "2 Become 1.mp3"},
     {None, None, None, TrackNumberOnly}},
    // Numbers that run on from another disc are no numbering: only evidence strips them.
    {"DiscFolderNumberedOn",
     {"14 - A.mp3", "15 - B.mp3", "16 - 16 Tons.mp3"},
     {"A.mp3", "B.mp3", "16 - 16 Tons.mp3"},
     {None, None, NotFolderNumbering}},
    {"DiscFolderNumberedOnWithoutEvidence",
     {"14 A.mp3", "15 B.mp3", "16 C.mp3"},
     {"14 A.mp3", "15 B.mp3", "16 C.mp3"},
     {NotFolderNumbering, NotFolderNumbering, NotFolderNumbering}},
    {"VinylSides",
     {"A1 Intro.mp3", "A2 Song.mp3", "B1 2 Become 1.mp3", "B2 Outro.mp3"},
     {"Intro.mp3", "Song.mp3", "2 Become 1.mp3", "Outro.mp3"},
     {TrackNumberOnly, TrackNumberOnly, TrackNumberOnly, TrackNumberOnly}},
    {"TidyFolderLeftAlone",
     {"1984.mp3", "2 + 2 = 5.mp3", "7 Days.mp3"},
     {"1984.mp3", "2 + 2 = 5.mp3", "7 Days.mp3"},
     {NoTrackNumber, NotFolderNumbering, NotFolderNumbering}},
    {"TitlesWithNumbersLeftAlone",
     {"1.5 Hours.mp3", "2015 song.mp3", "20,000 Leagues.mp3", "80s hits.mp3", "Intro.mp3"},
     {"1.5 Hours.mp3", "2015 song.mp3", "20,000 Leagues.mp3", "80s hits.mp3", "Intro.mp3"},
     {NotFolderNumbering, NoTrackNumber, NoTrackNumber, NoTrackNumber, None}},
    {"OddSeparatorOnEvidence",
     {"01 - A.mp3", "02 - B.mp3", "03. 3 Libras.mp3", "4 Non Blondes.mp3"},
     {"A.mp3", "B.mp3", "3 Libras.mp3", "4 Non Blondes.mp3"},
     {None, None, TrackNumberOnly, NotFolderNumbering}},
    {"ShapeMakesTheDashASeparator",
     {"01-Intro.mp3", "02-Song.mp3", "03-1-2-3.mp3", "07-7 Days.mp3"},
     {"Intro.mp3", "Song.mp3", "1-2-3.mp3", "7 Days.mp3"},
     {None, None, TrackNumberOnly, TrackNumberOnly}},
    {"RepeatedNumbersAreNoNumbering",
     {"1 Thing.mp3", "1 Other.mp3", "1 More.mp3"},
     {"1 Thing.mp3", "1 Other.mp3", "1 More.mp3"},
     {NotFolderNumbering, NotFolderNumbering, NotFolderNumbering}},
    {"ResultThatWouldReadAsNumbersKept",
     {"01 - 1 Thing.mp3", "02 - 2 Become 1.mp3"},
     {"01 - 1 Thing.mp3", "02 - 2 Become 1.mp3"},
     {WouldChangeAgain, WouldChangeAgain}},
    {"NumberedTwiceKept",
     {"01 - 01 - A.mp3", "02 - 02 - B.mp3", "03 - C.mp3"},
     {"01 - 01 - A.mp3", "02 - 02 - B.mp3", "03 - C.mp3"},
     {WouldChangeAgain, WouldChangeAgain, WouldChangeAgain}},
    {"EscapedSpaces",
     {"01%20-%20Intro.mp3", "02%20-%202%20Much.mp3", "Read%20me.txt"},
     {"Intro.mp3", "2 Much.mp3", "Read me.txt"},
     {TrackNumberOnly, TrackNumberOnly, None},
     true},
    {"EscapesKeptWithoutTheOption",
     {"01%20Intro.mp3", "02%20Song.mp3"},
     {"01%20Intro.mp3", "02%20Song.mp3"},
     {NoTrackNumber, NoTrackNumber}},
};

class FolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(FolderTest, GivesTheNewNamesAndReasons) {
    const FolderCase& c = GetParam();
    const Numbered run = NumberOf(c.names, c.replaceEscapedSpaces);
    EXPECT_EQ(run.newNames, c.expected);
    // Gathered into one list so that a mismatch shows the reasons of the whole folder at once.
    std::vector<AlbumReason> reasons;
    for (const AlbumEntry& entry : run.entries) {
        reasons.push_back(entry.reason);
    }
    EXPECT_EQ(reasons, c.reasons);
    EXPECT_EQ(StableNewNames(c.names, c.replaceEscapedSpaces), c.expected);
}

// The labels serve as test names unchanged, so they must be unique and free of spaces and signs.
INSTANTIATE_TEST_SUITE_P(Folders, FolderTest, ::testing::ValuesIn(kFolders),
                         [](const auto& info) { return std::string(info.param.label); });

// A name alone in its folder loses its token only on evidence.
struct LoneCase {
    const char* label;
    std::string name;
    std::string expected;
    AlbumReason reason;
};

void PrintTo(const LoneCase& c, std::ostream* out) {
    *out << c.label;
}

// Rows are best read in pairs. "7 Title" stays but "07 Title" loses its number, since the zero is
// evidence; likewise "7 - 7 Days" stays and "07 - 7 Days" becomes "7 Days". "1.5 Hours" stays as a
// decimal, while the padded "1.01 Title" reads as disc and track. The last row holds bytes that
// are not UTF-8, which must come through unchanged.
const LoneCase kLoneNames[] = {
    {"Padded", "07 Title.mp3", "Title.mp3", None},
    {"DashSeparator", "7 - Title.mp3", "Title.mp3", None},
    {"DotSeparator", "7. Title.mp3", "Title.mp3", TrackNumberOnly},
    {"UnderscoreSeparator", "7_Title.mp3", "Title.mp3", None},
    {"SpaceOnly", "7 Title.mp3", "7 Title.mp3", AloneInFolder},
    {"DashBeforeDigits", "7 - 7 Days.mp3", "7 - 7 Days.mp3", AloneInFolder},
    {"PaddedBeforeDigits", "07 - 7 Days.mp3", "7 Days.mp3", TrackNumberOnly},
    {"DiscDashTrack", "1-12 Title.mp3", "Title.mp3", None},
    {"DiscDotPaddedTrack", "1.01 Title.mp3", "Title.mp3", TrackNumberOnly},
    {"DecimalNumber", "1.5 Hours.mp3", "1.5 Hours.mp3", AloneInFolder},
    {"DecimalWithDash", "3.5 - Title.mp3", "Title.mp3", TrackNumberOnly},
    {"CdPrefix", "CD2 - 7 - Title.mp3", "Title.mp3", TrackNumberOnly},
    {"DiscWord", "Disc 1 - 3 Title.mp3", "Title.mp3", TrackNumberOnly},
    {"VinylSide", "A1 Steak Sauce.mp3", "A1 Steak Sauce.mp3", None},
    {"SquareBrackets", "[07] Title.mp3", "Title.mp3", TrackNumberOnly},
    {"RoundBracketsGlued", "(7)Title.mp3", "Title.mp3", TrackNumberOnly},
    {"TrackWord", "Track 07 - Title.mp3", "Title.mp3", TrackNumberOnly},
    {"TrackWordWithoutTitle", "Track 07.mp3", "Track 07.mp3", None},
    {"TrackWordInTitle", "Track 5 Remix.mp3", "Track 5 Remix.mp3", None},
    {"OnlyANumber", "01.mp3", "01.mp3", NoTrackNumber},
    {"DotStartsTheRest", "07 - .38 Special.mp3", "07 - .38 Special.mp3", NoTrackNumber},
    {"Hidden", ".07 Title.mp3", ".07 Title.mp3", None},
    {"HashIsNoToken", "#07 Title.mp3", "#07 Title.mp3", NoTrackNumber},
    {"NoExtension", "07. Title", "07. Title", NoTrackNumber},
    {"NumberedTwice", "07 - 07 - Title.mp3", "07 - 07 - Title.mp3", WouldChangeAgain},
    {"NotUtf8", "07 \xFF\xFE.mp3", "\xFF\xFE.mp3", None},
};

class LoneNameTest : public ::testing::TestWithParam<LoneCase> {};

// Three checks on one name: the result, the reason for it, and that the result stands when it is
// run again.
TEST_P(LoneNameTest, LosesItsTokenOnlyOnEvidence) {
    const LoneCase& c = GetParam();
    const Numbered run = NumberOf({c.name});
    EXPECT_EQ(run.newNames, Names{c.expected});
    EXPECT_EQ(run.entries[0].reason, c.reason);
    EXPECT_EQ(StableNewNames({c.name}), Names{c.expected});
}

INSTANTIATE_TEST_SUITE_P(LoneNames, LoneNameTest, ::testing::ValuesIn(kLoneNames),
                         [](const auto& info) { return std::string(info.param.label); });

// The same name kept for want of evidence: alone, there is no numbering it could fit; in a
// numbered folder, it does not fit the folder's.
TEST(LoneNameReasonTest, AloneThereIsNoNumberingToFit) {
    EXPECT_EQ(NumberOf({"7 Days.mp3"}).entries[0].reason, AloneInFolder);
    // The same name as above, now at index 2 beside two names shaped "NN - ": it is still kept,
    // but the reason changes with its company.
    EXPECT_EQ(NumberOf({"01 - A.mp3", "02 - B.mp3", "7 Days.mp3"}).entries[2].reason,
              NotFolderNumbering);
}

TEST(AlbumTrackTest, SaysWhichDiscSideAndNumber) {
    const auto tracks = [](const Names& names) {
        std::vector<std::tuple<int, char, int>> found;
        // The loop binds to a member of the temporary result, which keeps the whole result alive
        // until the loop ends.
        for (const AlbumEntry& entry : NumberOf(names).entries) {
            // A name without a track becomes {-1, '?', -1}. Those values differ from disc 0 and
            // side '\0', which a found track carries when its name tells no disc or side.
            found.emplace_back(entry.track ? entry.track->disc : -1,
                               entry.track ? entry.track->side : '?',
                               entry.track ? entry.track->number : -1);
        }
        return found;
    };
    using Track = std::tuple<int, char, int>;
    EXPECT_EQ(tracks({"1-01 A.mp3", "2-07 B.mp3"}),
              (std::vector<Track>{{1, '\0', 1}, {2, '\0', 7}}));
    // The hundreds are split off as the disc: 201 is disc 2, track 1.
    EXPECT_EQ(tracks({"101 A.mp3", "102 B.mp3", "201 C.mp3"}),
              (std::vector<Track>{{1, '\0', 1}, {1, '\0', 2}, {2, '\0', 1}}));
    EXPECT_EQ(tracks({"A1 A.mp3", "B2 B.mp3", "B3 C.mp3"}),
              (std::vector<Track>{{0, 'A', 1}, {0, 'B', 2}, {0, 'B', 3}}));
    // "7 Days.mp3" gets no track at all here, although it begins with a digit: a token that is
    // kept as part of the title is not reported as a track.
    EXPECT_EQ(tracks({"07 A.mp3", "Intro.mp3", "7 Days.mp3"}),
              (std::vector<Track>{{0, '\0', 7}, {-1, '?', -1}, {-1, '?', -1}}));
}

// Tags are asked for only where the folder leaves a doubt, and then decide it.
TEST(AlbumTagsTest, OnlyNamesInDoubtAreAskedFor) {
    const Numbered settled = NumberOf({"01 - 1984.mp3", "02 - 7 Days.mp3", "03 - Song.mp3"});
    for (const AlbumEntry& entry : settled.entries) {
        EXPECT_FALSE(entry.inDoubt);
    }
    // Two numbers of different shape settle nothing, so both names are in doubt, even the padded
    // "07 - Song.mp3". "Intro.mp3" has no number that a tag could decide on.
    const Numbered lone = NumberOf({"2 + 2 = 5.mp3", "Intro.mp3", "07 - Song.mp3"});
    EXPECT_TRUE(lone.entries[0].inDoubt);
    EXPECT_FALSE(lone.entries[1].inDoubt);
    EXPECT_TRUE(lone.entries[2].inDoubt);
}

struct TagCase {
    const char* label;
    std::string name;
    // Empty when the file has no track tag, which is different from a tag with another number.
    std::optional<unsigned> trackNumber;
    const char* title;
    const char* artist;
    std::string expected;
    AlbumReason reason;
};

void PrintTo(const TagCase& c, std::ostream* out) {
    *out << c.label;
}

// "3 Title" loses its 3 when the track tag says 3 and keeps it when the tag says 4. A title or
// artist tag that begins with the same digits protects them, as with "311 - Amber". For "10 - 10
// Years" the title tag "10 Years" matches what follows the separator, so only the first 10 goes.
// "3 - 3 Libras" is kept because the same track tag would match the 3 of "3 Libras" once more.
const TagCase kTagCases[] = {
    {"TrackTagConfirms", "3 Title.mp3", 3, "Title", "", "Title.mp3", None},
    {"TrackTagOfAnotherTrack", "3 Title.mp3", 4, "Title", "", "3 Title.mp3", AloneInFolder},
    {"TitleKeepsItsDigits", "2 + 2 = 5.mp3", 2, "2 + 2 = 5", "", "2 + 2 = 5.mp3", KeptByTitle},
    {"TitleTagWithoutDigits", "2 + 2 = 5.mp3", 2, "", "", "+ 2 = 5.mp3", None},
    {"ArtistKeepsItsDigits",
     "311 - Amber.mp3",
     {},
     "Amber",
     "311",
     "311 - Amber.mp3",
     KeptByArtist},
    {"TitleRightAfterTheSeparator", "10 - 10 Years.mp3", 10, "10 Years", "", "10 Years.mp3",
     ConfirmedByTrackTag},
    {"TitleAfterEvidence", "07 - 7 Days.mp3", {}, "7 Days", "", "7 Days.mp3", TrackNumberOnly},
    {"TrackTagAloneIsNoTitle", "3 - 3 Libras.mp3", 3, "", "", "3 - 3 Libras.mp3", WouldChangeAgain},
};

class AlbumTagTest : public ::testing::TestWithParam<TagCase> {};

TEST_P(AlbumTagTest, DecidesTheDoubt) {
    const TagCase& c = GetParam();
    // One element for the one name, kept in a variable because both runs below read it through a
    // span.
    const std::vector<std::optional<AlbumTags>> tags{AlbumTags{c.trackNumber, {c.title, c.artist}}};
    const Numbered run = NumberOf({c.name}, false, tags);
    EXPECT_EQ(run.newNames, Names{c.expected});
    EXPECT_EQ(run.entries[0].reason, c.reason);
    // StableNewNames passes no tags, so the second run is spelled out here. It gets the same tags,
    // since a rename leaves the tags inside the file as they were.
    EXPECT_EQ(NumberOf(run.newNames, false, tags).newNames, run.newNames);
}

INSTANTIATE_TEST_SUITE_P(Tags, AlbumTagTest, ::testing::ValuesIn(kTagCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(AlbumNumberingTest, EmptyFolder) {
    // With no names there must be no result either, and the call must get by without a first name
    // to look at.
    EXPECT_TRUE(NumberOf({}).newNames.empty());
}

}  // namespace
}  // namespace kestrava
