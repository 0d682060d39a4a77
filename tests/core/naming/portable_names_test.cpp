// The portable-names rule as a table of names, with what each becomes and the kinds of change
// it reports; then what must hold over the whole table, and the clash key.
#include "naming/portable_names.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace kestrava {
namespace {

using Change = PortableChange;

// Turns a row's list into the set type that MakePortable reports, so the two can be compared whole
// and an extra kind fails as surely as a missing one. An empty list gives an empty set, which is
// how a row says that its name comes back untouched.
PortableChanges ChangesOf(std::initializer_list<Change> kinds) {
    PortableChanges changes;
    for (const Change kind : kinds) {
        changes.Add(kind);
    }
    return changes;
}

// Repeats a whole string, where std::string(n, c) can repeat only a single byte: "Д" takes two
// bytes in UTF-8, "？" three and "\U0001F3B5" four. A count of zero or less gives an empty string.
std::string Repeated(std::string_view text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

struct PortableCase {
    const char* label;
    // A std::string rather than a C string, because some names hold a NUL byte, which would end a
    // C string early.
    std::string name;
    // Decides whether the name has an extension to protect. A long file name is cut before its
    // ".mp3", while the folder of 300 x's and ".d" is cut straight through at 255 and loses the
    // ".d".
    bool directory;
    std::string expected;
    // An initializer_list only points at its elements, and copying a row does not copy them. The
    // rows stand in a table at namespace scope, so the arrays behind them last as long as the
    // program; a row built inside a function and kept after it returns would point at dead memory.
    std::initializer_list<Change> changes;
    // Describes the name that comes out, not the one that went in: "\xC3\x01\xA9.mp3" starts
    // invalid, but once the control character goes, C3 A9 is a valid é and the flag is true. Only
    // rows whose result is still not UTF-8 need to state it.
    bool validUtf8 = true;
};

// Lets gtest show a row by its label. The names themselves may hold control characters or broken
// UTF-8 that would garble the output.
void PrintTo(const PortableCase& c, std::ostream* out) {
    *out << c.label;
}

// Named so that a row's file-or-folder choice cannot be confused with the bare false that some
// rows end with, which is validUtf8.
constexpr bool kFile = false;
constexpr bool kFolder = true;

// Every control character but the word-separating ones, and those five.
std::string OtherControls() {
    // Ends up with 28 characters: 27 of the 32 below 0x20, and 0x7F. The row that uses them
    // expects "AB.mp3", so they go without a trace, while a tab between words leaves a space.
    std::string controls;
    for (char c = 0; c < 0x20; ++c) {
        // The view's length leaves out the literal's terminator, so NUL is not found here and is
        // rightly counted among the other controls.
        if (std::string_view("\t\n\v\f\r").find(c) == std::string_view::npos) {
            controls += c;
        }
    }
    // 0x7F lies outside the range of the loop, so it is added by hand.
    return controls + '\x7F';
}

// This string and the two below must stay above the table. Objects at namespace scope in one
// source file are initialized from top to bottom, and the table copies from them while it is being
// built.
const std::string kCp1251Title = "\xCF\xE5\xF1\xED\xFF";  // "Песня" in Windows-1251
// 120 + 2 + 129 + 4 = 255 bytes: the colon's " - " makes it 256.
const std::string kAsciiGrowing = std::string(120, 'a') + ": " + std::string(129, 'b') + ".mp3";
// 124 + 1 + 126 + 4 = 255 bytes of 130 characters: 257 bytes after the replacement.
const std::string kCyrillicGrowing = Repeated("Д", 62) + ":" + Repeated("Д", 63) + ".mp3";

// The length rows show two limits at work together: 255 UTF-16 units, and 255 bytes or the name's
// own byte length if that is greater. So 251 "Д" and ".mp3" stay as they are, 506 bytes but
// exactly 255 units. 300 question marks and ".mp3" are 304 bytes, and since each look-alike takes
// three bytes, only 100 fit: 300 + 4 = 304. kCyrillicGrowing reaches 257 bytes after its colon is
// replaced and loses one "Д" to get back to 255.
const PortableCase kPortableCases[] = {
    // Names already portable come back byte for byte.
    {"PlainAscii", "01 Intro.mp3", kFile, "01 Intro.mp3", {}},
    {"ComposedCyrillic", "Песня.mp3", kFile, "Песня.mp3", {}},
    {"InnerDotsAndSpaces", "Mr. Blue Sky.mp3", kFile, "Mr. Blue Sky.mp3", {}},
    {"FolderWithInnerDot", "Vol. 1", kFolder, "Vol. 1", {}},
    {"LeadingSpaceKept", " Intro.mp3", kFile, " Intro.mp3", {}},
    {"DoubledSpacesOfTheNameKept", "A  B.mp3", kFile, "A  B.mp3", {}},
    {"DotsBeforeExtensionKept", "So Long....mp3", kFile, "So Long....mp3", {}},
    {"SpaceBeforeExtensionKept", "Song .mp3", kFile, "Song .mp3", {}},
    {"OwnSeparatorsKept", "A - - B -.mp3", kFile, "A - - B -.mp3", {}},
    {"HiddenFile", ".hidden", kFile, ".hidden", {}},
    {"HiddenFolder", ".config", kFolder, ".config", {}},
    {"HiddenStemOfDotsAndSpaces", ". .mp3", kFile, ". .mp3", {}},
    {"EmptyStem", ".mp3", kFile, ".mp3", {}},
    {"LeadingSpaceBeforeDot", " .x.mp3", kFile, " .x.mp3", {}},
    {"FullWidthLookAlikesKept", "？？？.mp3", kFile, "？？？.mp3", {}},
    {"Cp1251Title", kCp1251Title + ".mp3", kFile, kCp1251Title + ".mp3", {}, false},

    // The colon.
    {"ColonSpace",
     "Act 1: Overture.mp3",
     kFile,
     "Act 1 - Overture.mp3",
     {Change::ReplacedCharacters}},
    {"ColonBetweenWords",
     "Artist:Title.mp3",
     kFile,
     "Artist - Title.mp3",
     {Change::ReplacedCharacters}},
    {"ColonBetweenSpaces", "A : B.mp3", kFile, "A - B.mp3", {Change::ReplacedCharacters}},
    {"ColonBetweenDigits", "Live 10:15.mp3", kFile, "Live 10-15.mp3", {Change::ReplacedCharacters}},
    {"ColonBeforeExtension", "Why:.mp3", kFile, "Why.mp3", {Change::ReplacedCharacters}},
    {"ColonAtFront", ": Intro.mp3", kFile, "Intro.mp3", {Change::ReplacedCharacters}},
    {"ColonAtEndOfFolder", "Part 1 :", kFolder, "Part 1", {Change::ReplacedCharacters}},
    {"TwoColons", "A::B.mp3", kFile, "A - B.mp3", {Change::ReplacedCharacters}},
    {"ColonBeforeDash", "A: - B.mp3", kFile, "A - B.mp3", {Change::ReplacedCharacters}},
    {"ColonAfterDash", "A -: B.mp3", kFile, "A - B.mp3", {Change::ReplacedCharacters}},
    {"ColonAfterTightDash", "A-:B.mp3", kFile, "A-B.mp3", {Change::ReplacedCharacters}},

    // The other refused characters.
    {"QuestionMarkBeforeSpace", "Who? Me.mp3", kFile, "Who Me.mp3", {Change::ReplacedCharacters}},
    {"QuestionMarkBetweenSpaces", "A ? B.mp3", kFile, "A B.mp3", {Change::ReplacedCharacters}},
    {"QuestionMarkAtFront", "? Intro.mp3", kFile, "Intro.mp3", {Change::ReplacedCharacters}},
    {"StarsInsideAWord", "S*P*E*C*I*A*L.mp3", kFile, "SPECIAL.mp3", {Change::ReplacedCharacters}},
    {"QuotesBecomeApostrophes",
     "\"Heroes\".mp3",
     kFile,
     "'Heroes'.mp3",
     {Change::ReplacedCharacters}},
    {"PipeBetweenSpaces", "A | B.mp3", kFile, "A - B.mp3", {Change::ReplacedCharacters}},
    {"ArrowMergesWithItsDash",
     "A -> B <- C.mp3",
     kFile,
     "A - B - C.mp3",
     {Change::ReplacedCharacters}},
    {"Backslash", "AC\\DC - TNT.mp3", kFile, "AC-DC - TNT.mp3", {Change::ReplacedCharacters}},
    {"DoubledAngles", "<<Intro>>.mp3", kFile, "Intro.mp3", {Change::ReplacedCharacters}},
    {"DriveAndBackslash", "c:\\Users", kFolder, "c-Users", {Change::ReplacedCharacters}},
    {"DropLeavesNoSpaceBeforeExtension",
     "Song ?.mp3",
     kFile,
     "Song.mp3",
     {Change::ReplacedCharacters}},
    {"DropLeavesNoDashBeforeExtension",
     "08 - ???.mp3",
     kFile,
     "08.mp3",
     {Change::ReplacedCharacters}},
    {"DropInsideExtension", "Song.m?p3", kFile, "Song.mp3", {Change::ReplacedCharacters}},
    {"ExtensionOfRefusedOnlyGoes",
     "A:.b.??",
     kFile,
     "A.b",
     {Change::ReplacedCharacters, Change::TrailingDotsOrSpaces}},
    {"EveryRefusedCharacter",
     "a\"b*c:d<e>f?g\\h|i.mp3",
     kFile,
     "a'bc - d-e-fg-h-i.mp3",
     {Change::ReplacedCharacters}},
    {"AllAtOnce",
     "Title: \"Who?\" <Live> | *Bonus*.mp3",
     kFile,
     "Title - 'Who' - Live - Bonus.mp3",
     {Change::ReplacedCharacters}},

    // Where replacing would leave nothing, or a dot in front, look-alikes stand in.
    {"OnlyRefusedCharacters", "???.mp3", kFile, "？？？.mp3", {Change::LookAlikes}},
    {"OnlyRefusedCharactersFolder", "*?*", kFolder, "＊？＊", {Change::LookAlikes}},
    {"OnlyAngles", "<<<>>>.mp3", kFile, "＜＜＜＞＞＞.mp3", {Change::LookAlikes}},
    {"OnlySeparatorsBeforeExtension", "|*.what", kFile, "｜＊.what", {Change::LookAlikes}},
    {"QuoteAndBackslash", "\"\\", kFile, "'", {Change::ReplacedCharacters}},
    {"LoneColon", ":", kFile, "：", {Change::LookAlikes}},
    {"SpaceAndRefusedOnly", " ? .mp3", kFile, " ？ .mp3", {Change::LookAlikes}},
    {"DropWouldLeaveADotInFront", "?.x.mp3", kFile, "？.x.mp3", {Change::LookAlikes}},
    {"LookAlikesThenTrailingDots",
     "?...",
     kFile,
     "？",
     {Change::LookAlikes, Change::TrailingDotsOrSpaces}},

    // Control characters.
    {"TabBetweenWords", "A\tB.mp3", kFile, "A B.mp3", {Change::RemovedControls}},
    {"NewlineBesideSpaces", "A \n B.mp3", kFile, "A B.mp3", {Change::RemovedControls}},
    {"CarriageReturnAtFront", "\r\nIntro.mp3", kFile, "Intro.mp3", {Change::RemovedControls}},
    {"OtherControlsGo",
     "A" + OtherControls() + "B.mp3",
     kFile,
     "AB.mp3",
     {Change::RemovedControls}},
    {"ControlAndRefusedTogether",
     "A\x01:\x02 B?.mp3",
     kFile,
     "A - B.mp3",
     {Change::RemovedControls, Change::ReplacedCharacters}},
    {"OnlyControls",
     std::string("\0\x1F\x7F", 3),
     kFile,
     "\u2400\u241F\u2421",
     {Change::LookAlikes}},
    {"OnlyATab", "\t.mp3", kFile, "\u2409.mp3", {Change::LookAlikes}},

    // Composition.
    {"DecomposedAccent", "Cafe\u0301.mp3", kFile, "Caf\u00E9.mp3", {Change::Composed}},
    {"DecomposedHangul", "\u1100\u1161.mp3", kFile, "\uAC00.mp3", {Change::Composed}},
    {"RemovalJoinsAMark",
     "e?\u0301.mp3",
     kFile,
     "\u00E9.mp3",
     {Change::ReplacedCharacters, Change::Composed}},

    // Trailing dots and spaces.
    {"DotAndSpaceAtEnd", "Song.mp3. ", kFile, "Song.mp3", {Change::TrailingDotsOrSpaces}},
    {"FileWithoutExtensionEndingInDot", "Song.", kFile, "Song", {Change::TrailingDotsOrSpaces}},
    {"FolderEndingInDots",
     "Greatest Hits...",
     kFolder,
     "Greatest Hits",
     {Change::TrailingDotsOrSpaces}},
    {"FolderEndingInSpaces", "Vol. 1  ", kFolder, "Vol. 1", {Change::TrailingDotsOrSpaces}},
    {"FolderKeepsDotsInside", "Vol. .1", kFolder, "Vol. .1", {}},
    {"OnlyDots", "...", kFile, "..．", {Change::LookAlikes}},
    {"OnlyDotsFolder", ". .", kFolder, ". ．", {Change::LookAlikes}},
    {"DotAndSpace", ". ", kFolder, ".．", {Change::LookAlikes}},
    {"OnlySpaces", "   ", kFile, "_", {Change::TrailingDotsOrSpaces, Change::Prefixed}},
    {"Empty", "", kFile, "_", {Change::Prefixed}},

    // Hidden names are made portable and stay hidden.
    {"HiddenWithColon", ".a:b.mp3", kFile, ".a - b.mp3", {Change::ReplacedCharacters}},
    {"HiddenColonAfterDot", ".:a.mp3", kFile, ".a.mp3", {Change::ReplacedCharacters}},
    {"HiddenEndingInDots", ".gitignore...", kFile, ".gitignore", {Change::TrailingDotsOrSpaces}},
    {"HiddenOnlyRefused", ".???", kFile, ".？？？", {Change::LookAlikes}},

    // Reserved device names.
    {"ReservedLowerCase", "con.mp3", kFile, "con_.mp3", {Change::ReservedName}},
    {"ReservedMixedCase", "Con.Mp3", kFile, "Con_.Mp3", {Change::ReservedName}},
    {"ReservedLpt9", "LPT9.ogg", kFile, "LPT9_.ogg", {Change::ReservedName}},
    {"ReservedWithoutExtension", "nul", kFile, "nul_", {Change::ReservedName}},
    {"ReservedFolder", "AUX", kFolder, "AUX_", {Change::ReservedName}},
    {"ReservedWithTwoExtensions", "COM1.tar.gz", kFile, "COM1_.tar.gz", {Change::ReservedName}},
    {"ReservedWithSuperscriptDigit",
     "com\u00B9.mp3",
     kFile,
     "com\u00B9_.mp3",
     {Change::ReservedName}},
    {"ReservedBeforeTrailingSpace", "prn .mp3", kFile, "prn_ .mp3", {Change::ReservedName}},
    {"ReservedZero", "LPT0.mp3", kFile, "LPT0_.mp3", {Change::ReservedName}},
    {"ReservedSuperscriptLowerCase", "lpt\u00B3", kFolder, "lpt\u00B3_", {Change::ReservedName}},
    {"ReservedAfterReplacement",
     "CON?.mp3",
     kFile,
     "CON_.mp3",
     {Change::ReplacedCharacters, Change::ReservedName}},
    {"ReservedFolderEndingInDot",
     "Lpt3.",
     kFolder,
     "Lpt3_",
     {Change::TrailingDotsOrSpaces, Change::ReservedName}},
    {"LookalikeLonger", "console.mp3", kFile, "console.mp3", {}},
    {"LookalikeTwoDigits", "COM10.mp3", kFile, "COM10.mp3", {}},
    {"LookalikeWithHyphen", "CON-cert.mp3", kFile, "CON-cert.mp3", {}},
    {"LookalikeWithoutNumber", "COM.mp3", kFile, "COM.mp3", {}},
    {"LookalikeAlreadyMarked", "con_.mp3", kFile, "con_.mp3", {}},
    {"LookalikeOtherSuperscript", "COM\u2074.mp3", kFile, "COM\u2074.mp3", {}},

    // Length.
    {"AsciiOf255BytesGrows",
     kAsciiGrowing,
     kFile,
     std::string(120, 'a') + " - " + std::string(128, 'b') + ".mp3",
     {Change::ReplacedCharacters, Change::Shortened}},
    {"CyrillicOf255BytesGrows",
     kCyrillicGrowing,
     kFile,
     Repeated("Д", 62) + " - " + Repeated("Д", 62) + ".mp3",
     {Change::ReplacedCharacters, Change::Shortened}},
    {"Exactly255Units", Repeated("Д", 251) + ".mp3", kFile, Repeated("Д", 251) + ".mp3", {}},
    {"Over255Units",
     Repeated("Д", 300) + ".mp3",
     kFile,
     Repeated("Д", 251) + ".mp3",
     {Change::Shortened}},
    {"SurrogatePairsCountTwice",
     Repeated("\U0001F3B5", 128) + ".mp3",
     kFile,
     Repeated("\U0001F3B5", 125) + ".mp3",
     {Change::Shortened}},
    {"CutBeforeCombiningSequence",
     std::string(250, 'a') + "q\u0301.mp3",
     kFile,
     std::string(250, 'a') + ".mp3",
     {Change::Shortened}},
    {"CutLeavesNoTrailingSpace",
     std::string(250, 'a') + "      b.mp3",
     kFile,
     std::string(250, 'a') + ".mp3",
     {Change::Shortened}},
    {"CutLeavesNoDanglingSeparator",
     std::string(249, 'a') + ":b.mp3",
     kFile,
     std::string(249, 'a') + ".mp3",
     {Change::ReplacedCharacters, Change::Shortened}},
    {"CutOfLookAlikes",
     std::string(300, '?') + ".mp3",
     kFile,
     Repeated("？", 100) + ".mp3",
     {Change::LookAlikes, Change::Shortened}},
    {"LongExtensionNotKept",
     "a." + std::string(300, 'b'),
     kFile,
     "a." + std::string(253, 'b'),
     {Change::Shortened}},
    {"LongFolder",
     std::string(300, 'x') + ".d",
     kFolder,
     std::string(255, 'x'),
     {Change::Shortened}},
    {"LongNameNotUtf8",
     std::string(260, '\xE9') + ".mp3",
     kFile,
     std::string(251, '\xE9') + ".mp3",
     {Change::Shortened},
     false},

    // Names that are not UTF-8 keep every byte that is not a refused ASCII character.
    {"NotUtf8WithColon",
     "\xCF\xE5: \xF1.mp3",
     kFile,
     "\xCF\xE5 - \xF1.mp3",
     {Change::ReplacedCharacters},
     false},
    {"NotUtf8Decomposed", "e\u0301\xFF.mp3", kFile, "e\u0301\xFF.mp3", {}, false},
    {"NotUtf8Surrogate", "\xED\xA0\x80.mp3", kFile, "\xED\xA0\x80.mp3", {}, false},
    {"NotUtf8Reserved", "Nul.\xFF", kFile, "Nul_.\xFF", {Change::ReservedName}, false},
    {"NotUtf8OnlyInWhatIsCut",
     "e\u0301" + std::string(260, 'a') + "\xFF.mp3",
     kFile,
     "\u00E9" + std::string(248, 'a') + ".mp3",
     {Change::Shortened, Change::Composed}},
    {"NotUtf8UntilAControlGoes",
     "\xC3\x01\xA9.mp3",
     kFile,
     "\u00E9.mp3",
     {Change::RemovedControls}},
};

// Adds no setup of its own; it only ties the TEST_P below to PortableCase as its parameter type.
class MakePortableTest : public ::testing::TestWithParam<PortableCase> {};

// Runs once for each row and checks the three parts of the result separately with EXPECT, so one
// failing part does not hide the others.
TEST_P(MakePortableTest, GivesThePortableNameAndWhatChanged) {
    const PortableCase& c = GetParam();
    const PortableName result = MakePortable(c.name, c.directory);
    // A cut may take more than the length demands. 250 a's, a q with a combining accent and ".mp3"
    // make 256 units; dropping one unit would strip the accent off its q, so both go and 254
    // remain. 249 a's and ":b" become "a - b" at the end, the cut at 251 leaves " -" there, and
    // that dangling separator goes too.
    EXPECT_EQ(result.name, c.expected);
    EXPECT_EQ(result.changes, ChangesOf(c.changes));
    EXPECT_EQ(result.validUtf8, c.validUtf8);
}

// The Cases prefix gives these tests the suite name Cases/MakePortableTest, apart from the plain
// TESTs below that use the bare name; gtest fails a suite that mixes fixture classes. Labels must
// be unique and made of letters, digits or underscores, since they become the test names.
INSTANTIATE_TEST_SUITE_P(Cases, MakePortableTest, ::testing::ValuesIn(kPortableCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Every name of the table, as a file's and as a folder's: a second pass changes nothing, and
// the changes are noted exactly when the name changed.
TEST(MakePortableTest, IsIdempotentAndNotesChangesExactlyWhenItChanges) {
    for (const PortableCase& c : kPortableCases) {
        // Tries each name in both roles, whatever its row says, so the rows also cover a role for
        // which they give no expected text. That is why the row's expected name is not used here.
        for (const bool directory : {kFile, kFolder}) {
            SCOPED_TRACE(std::string(c.label) + (directory ? " as a folder" : " as a file"));
            const PortableName once = MakePortable(c.name, directory);
            // Feeds the first result back in with the same role. "Con.Mp3" becomes "Con_.Mp3",
            // which must no longer count as reserved, or each run would add another underscore.
            const PortableName twice = MakePortable(once.name, directory);
            EXPECT_EQ(twice.name, once.name);
            // Checked apart from the name, since a pass could leave the text alone and still
            // report a change.
            EXPECT_TRUE(twice.changes.Empty());
            // Works both ways: a changed name with no kind noted fails, and so does a kind noted
            // for a name that came back the same.
            EXPECT_EQ(once.changes.Empty(), once.name == c.name);
        }
    }
}

// Each ASCII byte between two letters: exactly the refused ones change the name.
TEST(MakePortableTest, ChangesExactlyTheRefusedAsciiCharacters) {
    const std::string_view refused = "\"*:<>?\\|";
    // Stops below 0x80, because a higher byte alone between two ASCII letters is not valid UTF-8;
    // the table has its own rows for such names.
    for (int byte = 0; byte < 0x80; ++byte) {
        const char c = static_cast<char>(byte);
        // The std::string must come first: "A" + c on a bare literal would move a pointer by the
        // value of c instead of joining text. It also keeps a NUL as an ordinary character in the
        // middle of the name.
        const std::string name = std::string("A") + c + "B.mp3";
        const bool isRefused =
            byte < 0x20 || byte == 0x7F || refused.find(c) != std::string_view::npos;
        // Compares only whether the name changed, not what it became. A dot or a space passes
        // unchanged here because it stands between letters, not at the end of the name.
        EXPECT_EQ(MakePortable(name, kFile).name != name, isRefused) << "byte " << byte;
    }
}

// The overload that reuses a result keeps nothing of the name before.
TEST(MakePortableTest, ReusedResultKeepsNothingOfTheNameBefore) {
    // One object serves both calls, so whatever the second call fails to reset is still there to
    // be seen.
    PortableName result;
    // Chosen to leave marks in the result: the '?' has to be replaced, which notes a change, and
    // the FF makes the name invalid UTF-8.
    MakePortable("\xFF?.mp3", kFile, result);
    // ASSERT rather than EXPECT: if the first call left these fields at their clean values, the
    // checks after the second call would prove nothing.
    ASSERT_FALSE(result.changes.Empty());
    ASSERT_FALSE(result.validUtf8);
    // This name needs no change, so the second call has to clear the old changes and the false
    // flag itself, and must replace the old text rather than add to it.
    MakePortable("Intro.mp3", kFile, result);
    EXPECT_EQ(result.name, "Intro.mp3");
    EXPECT_TRUE(result.changes.Empty());
    EXPECT_TRUE(result.validUtf8);
}

// Twins written decomposed and composed, as two systems wrote them, become one name, and the
// key says they are one before that as well.
TEST(MakePortableTest, DecomposedAndComposedTwinsBecomeOneName) {
    // Both strings read the same on screen but differ in bytes: here each accented letter is one
    // code point, below it is a plain letter followed by a combining mark.
    const std::string composed = "Beyonc\u00E9 - D\u00E9j\u00E0 Vu.mp3";
    const std::string decomposed = "Beyonce\u0301 - De\u0301ja\u0300 Vu.mp3";
    EXPECT_EQ(MakePortable(decomposed, kFile).name, composed);
    // The composed twin is already in its final form, so only the decomposed one is renamed, and
    // it lands on the name the other holds.
    EXPECT_TRUE(MakePortable(composed, kFile).changes.Empty());
    // The key is taken from the names as they were written, so the clash can be seen before either
    // of them is made portable.
    EXPECT_EQ(PortableClashKey(decomposed), PortableClashKey(composed));
}

// Names in one group are one entry on FAT or exFAT; names of different groups are not.
TEST(PortableClashKeyTest, NamesClashAsFatSeesThem) {
    // A name belongs in a group only if its key equals that of each other name there and of none
    // elsewhere. "song.mp3. " joins "Song.mp3" because dots and spaces at the very end do not
    // count, while "Song...mp3" stands alone because its dots are inside the name. The last two
    // groups are upper and lower case of the same Windows-1251 letters, kept apart because letters
    // outside ASCII do not fold in a name that is not UTF-8.
    const std::vector<std::vector<std::string>> groups = {
        {"Song.mp3", "SONG.MP3", "song.mp3. "},
        {"Song .mp3", "SONG .MP3."},  // dots and spaces before the extension are the name's
        {"Song...mp3"},
        {"Song", "song.", "SONG  "},
        {"Song1.mp3"},
        {"Song.ogg"},
        {"\u00E9t\u00E9.mp3", "\u00C9T\u00C9.mp3", "e\u0301te\u0301.mp3", "E\u0301te\u0301.mp3"},
        {"ete.mp3"},
        {"Песня.mp3", "ПЕСНЯ.mp3"},
        {"Stra\u00DFe.mp3", "STRASSE.mp3"},  // full folding errs towards a clash
        {"A B.mp3"},
        {"AB.mp3"},
        {"SONG\xFF.mp3", "song\xFF.mp3"},  // not UTF-8: its ASCII letters still fold
        {"\xCF\xC5.mp3"},
        {"\xEF\xE5.mp3"},
    };
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // Starts at 0 rather than after g, so each group is also compared with itself; those are
        // the pairs that must clash.
        for (std::size_t h = 0; h < groups.size(); ++h) {
            for (const std::string& a : groups[g]) {
                for (const std::string& b : groups[h]) {
                    // Tests both directions at once: within a group the keys must be equal, and
                    // across groups they must differ. A key that folded too much would fail as
                    // well as one that folded too little.
                    EXPECT_EQ(PortableClashKey(a) == PortableClashKey(b), g == h)
                        << "\"" << a << "\" and \"" << b << "\"";
                }
            }
        }
    }
}

}  // namespace
}  // namespace kestrava
