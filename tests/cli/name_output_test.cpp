// Names on the way out: hostile names cannot rewrite the terminal, and JSON keeps every byte.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "cli_runner.h"
#include "name_escaping.h"
#include "temp_directory.h"

namespace kestrava::testing {
namespace {

using cli::EscapeForTerminal;
using cli::FromHex;
using cli::ToHex;
using cli::ToUtf8Lossy;

// One row of the escaping table. `name` ends up in the test's own name, so it has to be unique and
// made of letters, digits or underscores. Both other strings are built from C literals, which end
// at the first zero byte, so a row cannot hold one.
struct EscapeCase {
    std::string name;
    std::string bytes;
    std::string shown;
};

// GoogleTest finds this by argument lookup and uses it to describe the parameter. Without it the
// struct would be dumped as raw memory in test listings and failures.
void PrintTo(const EscapeCase& test, std::ostream* os) {
    *os << test.name;
}

class TerminalEscaping : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(TerminalEscaping, ShowsOnlyHarmlessText) {
    EXPECT_EQ(EscapeForTerminal(GetParam().bytes), GetParam().shown);
}

const EscapeCase kEscapeCases[] = {
    {"PlainAscii", "01 - Intro.mp3", "01 - Intro.mp3"},
    {"CyrillicAndEmoji", "\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F \xF0\x9F\x8E\xB5",
     "\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F \xF0\x9F\x8E\xB5"},
    {"EscapeSequence", "\x1B[2J\x1B]0;title\x07", "\\x1B[2J\\x1B]0;title\\x07"},
    {"LineBreaksAndTab", "a\nb\rc\td", "a\\x0Ab\\x0Dc\\x09d"},
    {"Delete", "a\x7F", "a\\x7F"},
    {"C1ControlSequenceIntroducer",
     "a\xC2\x9B"
     "2J",
     "a\\u{009B}2J"},
    {"BidiOverrideAndIsolates", "\xE2\x80\xAEgnp.\xE2\x81\xA6x\xE2\x81\xA9",
     "\\u{202E}gnp.\\u{2066}x\\u{2069}"},
    {"MarksLeftRightAndArabic", "\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", "\\u{200E}\\u{200F}\\u{061C}"},
    {"LineAndParagraphSeparators", "\xE2\x80\xA8\xE2\x80\xA9", "\\u{2028}\\u{2029}"},
    // Zero width space, joiners, word joiner, invisible plus and the byte order mark: two names
    // that look alike must not print alike. The neighbours just outside those ranges print as is.
    {"InvisibleCharacters",
     "a\xE2\x80\x8B\xE2\x80\x8D\xE2\x81\xA0\xE2\x81\xA4\xEF\xBB\xBF"
     "b\xE2\x80\x8A\xE2\x81\x9F",
     "a\\u{200B}\\u{200D}\\u{2060}\\u{2064}\\u{FEFF}b\xE2\x80\x8A\xE2\x81\x9F"},
    // Whatever else draws nothing: the soft hyphen, the Mongolian vowel separator, variation
    // selectors (an emoji's presentation selector too), the tag characters, the combining
    // grapheme joiner and the Hangul filler. Their neighbours print as is.
    {"SoftHyphen", "Song\xC2\xAD.mp3 \xC2\xAC\xC2\xAE", "Song\\u{00AD}.mp3 \xC2\xAC\xC2\xAE"},
    {"MongolianVowelSeparator",
     "a\xE1\xA0\x8E"
     "b",
     "a\\u{180E}b"},
    {"VariationSelectors", "\xE2\x9D\xA4\xEF\xB8\x8F \xE6\xBC\xA2\xEF\xB8\x80 \xEF\xB8\x90",
     "\xE2\x9D\xA4\\u{FE0F} \xE6\xBC\xA2\\u{FE00} \xEF\xB8\x90"},
    {"TagCharacters", "a\xF3\xA0\x80\x81\xF3\xA0\x81\xA1\xF3\xA0\x81\xBF",
     "a\\u{E0001}\\u{E0061}\\u{E007F}"},
    {"OtherDefaultIgnorables",
     "a\xCD\x8F"
     "b\xE3\x85\xA4",
     "a\\u{034F}b\\u{3164}"},
    // Letters, marks and emoji of any script are the name itself.
    {"LettersOfManyScripts", "Ωμέγα Ñandú עברית العربية हिन्दी 日本語 한국어 ไทย ქართული",
     "Ωμέγα Ñandú עברית العربية हिन्दी 日本語 한국어 ไทย ქართული"},
    {"Emoji", "🎵😀👍🏽🇺🇦", "🎵😀👍🏽🇺🇦"},
    {"LatinOneByte", "caf\xE9", "caf\\xE9"},
    {"OverlongSlash", "\xC0\xAF", "\\xC0\\xAF"},
    {"Surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
    {"AboveLastCodePoint", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
    {"CutShortSequence", "a\xE2\x82", "a\\xE2\\x82"},
    {"CutShortFourByteSequence", "\xF0\x9F\x8Ez", "\\xF0\\x9F\\x8Ez"},
    {"LoneContinuationByte", "\x80z", "\\x80z"},
    {"BackslashCannotForgeAnEscape", "\\x1B", "\\\\x1B"},
};

// The lambda turns the row's name into the suffix, as in
// Cli/TerminalEscaping.ShowsOnlyHarmlessText/PlainAscii, so a failing row can be found and
// filtered by name instead of by index.
INSTANTIATE_TEST_SUITE_P(Cli, TerminalEscaping, ::testing::ValuesIn(kEscapeCases),
                         [](const auto& info) { return info.param.name; });

TEST(JsonNames, HexRoundTripsEveryByteAndRefusesWhatIsNotHex) {
    std::string every;
    // The counter is an int because an unsigned char would wrap to 0 after 255 and the loop would
    // not end. It starts at 1, so the text holds 255 bytes and no zero byte.
    for (int byte = 1; byte < 256; ++byte) {
        every += static_cast<char>(byte);
    }
    // FromHex gives an optional, and an empty one is unequal to any string, so a refusal here
    // fails the check as a wrong byte would.
    EXPECT_EQ(FromHex(ToHex(every)), every);
    // Digits are written in lower case and with a leading zero, so each byte takes exactly two:
    // 0x01 becomes "01", not "1".
    EXPECT_EQ(ToHex("\x01\xAB"), "01ab");
    // Reading also takes the upper case that ToHex does not write.
    EXPECT_EQ(FromHex("01AB"), std::string("\x01\xAB"));
    // Three digits leave half a byte over, so the whole text is refused instead of being cut to
    // one byte.
    EXPECT_EQ(FromHex("abc"), std::nullopt);
    // The length is even here, so it is the digits themselves that are refused.
    EXPECT_EQ(FromHex("zz"), std::nullopt);
    // FF, C0 and AF each turn into U+FFFD, which is EF BF BD in UTF-8. C0 AF has the shape of a
    // two-byte sequence but is overlong, so it counts as two bad bytes and not as one.
    EXPECT_EQ(ToUtf8Lossy("a\xFF\xC0\xAF"
                          "b"),
              "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
              "b");
    // One replacement a byte, a sequence cut short too.
    EXPECT_EQ(ToUtf8Lossy("\xF0\x9F\x8E"
                          "z"),
              "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
              "z");
}

bool IsValidUtf8(const std::string& text) {
    // A bad byte is replaced by three others, so the result equals the input only when nothing had
    // to be replaced.
    return ToUtf8Lossy(text) == text;
}

TEST(CliOutput, HostileNamesCannotRewriteTheTerminal) {
    TempDirectory directory;
    const std::vector<std::string> names = {
        "01 \x1B[2J\x1B[H.mp3",     // clears the screen
        "02 \x1B]0;owned\x07.mp3",  // sets the window title
        "03 \xE2\x80\xAEpm3.evil.mp3",
        "04 a\nb.mp3",
        "05 \xFF\xFE.mp3",
        "06 \xC2\x9B"
        "31m.mp3",
        "07 a\rb.mp3",
    };
    // The names go to a real folder as raw bytes, so the program meets them as the file system
    // returns them.
    for (const std::string& name : names) {
        directory.AddFile(name);
    }

    // The preview has to come first, since both passes share one folder and the real run takes the
    // numbers away. The first list spells out its type so that the loop can deduce it; the second
    // is then converted to the same type.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--dry-run", directory.path()}, {directory.path()}}) {
        // Seven names and the summary must give 7 + 1 = 8 line ends. A raw line feed from "04
        // a\nb.mp3" on either side of its arrow would raise that count.
        const CliResult result = RunCli(args);
        ASSERT_EQ(result.status, 0) << result.err;
        // One line per entry and the summary: no name may break a line or carry a control.
        EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'),
                  static_cast<long>(names.size() + 1));
        for (const char c : result.out) {
            // Where char is signed, bytes from 0x80 up are negative and would fail the comparison,
            // though valid UTF-8 text needs them; the cast prevents that.
            EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int{c};
        }
        // Names such as "05 \xFF\xFE.mp3" hold bytes that are not UTF-8, so copying them straight
        // to the output would fail here.
        EXPECT_TRUE(IsValidUtf8(result.out));
        // These are the raw bytes of U+202E. Its escaped form is plain ASCII, so finding them
        // means that the character itself got through.
        EXPECT_EQ(result.out.find("\xE2\x80\xAE"), std::string::npos);
        EXPECT_EQ(result.out.find("\xC2\x9B"), std::string::npos);
        // Both sides of the arrow are escaped, the old name and the new one. Each doubled
        // backslash in the literal is a single one in the output.
        EXPECT_NE(result.out.find("'01 \\x1B[2J\\x1B[H.mp3' -> '\\x1B[2J\\x1B[H.mp3'\n"),
                  std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find("'05 \\xFF\\xFE.mp3' -> '\\xFF\\xFE.mp3'\n"), std::string::npos);
    }
}

TEST(CliOutput, JsonKeepsTheExactBytesOfANameThatIsNotUtf8) {
    TempDirectory directory;
    // E9, FF and FE are not UTF-8 here and 1B is a control character, so a JSON string cannot
    // carry this name byte for byte. The hex fields have to.
    const std::string name = "01 caf\xE9 \xFF\xFE\x1B.mp3";
    const std::string cleaned = "caf\xE9 \xFF\xFE\x1B.mp3";
    directory.AddFile(name);

    const CliResult result = RunCli({"--json", directory.path()});

    ASSERT_EQ(result.status, 0) << result.err;
    for (const char c : result.out) {
        // No cast is needed in this check: a byte from 0x80 up fails the first comparison where
        // char is signed and the second where it is not.
        ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "JSON output should be plain ASCII";
    }
    std::vector<nlohmann::json> lines;
    std::istringstream stream(result.out);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(nlohmann::json::parse(line));
    }
    // One line for the file and one for the summary. The indexing below relies on both, so the
    // test stops here if either is absent.
    ASSERT_EQ(lines.size(), 2u) << result.out;
    const nlohmann::json& entry = lines[0];
    EXPECT_EQ(entry["outcome"], "renamed");
    EXPECT_EQ(FromHex(entry["name_hex"].get<std::string>()), name);
    // Kept as an optional so that a refused hex text shows up as a failed comparison; the later
    // value_or then falls back to an empty name instead of reading an empty optional.
    const std::optional<std::string> newName = FromHex(entry["new_name_hex"].get<std::string>());
    EXPECT_EQ(newName, cleaned);
    // The readable field is lossy: E9, FF and FE each become U+FFFD. The control character 1B is
    // valid UTF-8, so it survives parsing unchanged.
    EXPECT_EQ(entry["name"], "01 caf\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD\x1B.mp3");
    // Ties the report to the disk: the folder must hold exactly the name that the hex field
    // decodes to.
    EXPECT_EQ(Describe(directory.Names()), Describe({newName.value_or("")}));
    EXPECT_EQ(lines[1]["summary"]["renamed"], 1);
}

}  // namespace
}  // namespace kestrava::testing
