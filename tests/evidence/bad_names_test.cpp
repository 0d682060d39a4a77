// Names as hostile as the file system allows, through the real run on a real directory: every
// byte value, the longest names, and names whose cleaned form must not be used.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "platform/file_types.h"
#include "run/batch_rename.h"
#include "temp_directory.h"

namespace kestrava::testing {
namespace {

RunReport RunOver(const TempDirectory& directory, FileType type,
                  bool replaceEscapedSpaces = false) {
    RunObserver observer;
    return RenameBatch(SystemFileSystem(), DirectoryPath(directory.path()), MasksOf(type),
                       RunChoices{.naming = {.replaceEscapedSpaces = replaceEscapedSpaces}},
                       observer);
}

// The unsigned parameter keeps bytes above 7F from being sign-extended into more digits. Two
// digits and the NUL fill the buffer exactly: 10 gives "0A".
std::string Hex(unsigned char byte) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

// Each file's content is its original name, so the final comparison also catches files that
// swapped names. For the byte A the files are "01 - Ax41.mp3" and "02 - t41A.mp3", expected as
// "Ax41.mp3" and "t41A.mp3".
TEST(BadNamesTest, EveryByteValueGoesThroughUnchangedApartFromTheRule) {
    TempDirectory directory;
    std::map<std::string, std::string> expected;  // final name -> content
    for (int value = 1; value < 256; ++value) {
        if (value == '/') {
            continue;
        }
        const char byte = static_cast<char>(value);
        // The byte first after the clutter, and the byte inside a title.
        std::string tail = "x";  // unique to the byte, so no two names collide
        tail += Hex(value);
        tail += ".mp3";
        std::string first = "01 - ";
        first += byte;
        first += tail;
        std::string inside = "02 - t";
        inside += Hex(value);
        inside += byte;
        inside += ".mp3";
        directory.AddFile(first);
        directory.AddFile(inside);
        // A byte of the clutter set is stripped too; a dot would hide the file, so it stays.
        const bool clutter = std::string_view("1234567890 #_-").find(byte) != std::string::npos;
        // substr(5) drops "01 - ". For the byte 5, "01 - 5x35.mp3" becomes "x35.mp3": the x ends
        // the stripping before it reaches the hex digits.
        expected[byte == '.' ? first : clutter ? tail : first.substr(5)] = first;
        expected[inside.substr(5)] = inside;
    }

    const RunReport report = RunOver(directory, FileType::AllFiles);

    // NUL and the slash cannot occur in a file name, which leaves 254 values with two files each,
    // 508 entries. Only the name with the dot after the clutter stays, so 507 are renamed.
    EXPECT_EQ(report.size(), 2u * 254u);
    EXPECT_EQ(report.renamed(), 2u * 254u - 1u);
    std::map<std::string, std::string> found;
    for (const std::string& name : directory.Names()) {
        found[name] = directory.ContentOf(name);
    }
    EXPECT_EQ(found, expected);
}

// Each name is 255 bytes long, the usual limit, for example 5 + 246 + 4. Runs of FF or CF are not
// valid UTF-8, so the names have to pass as plain bytes.
TEST(BadNamesTest, NamesOfTwoHundredFiftyFiveBytes) {
    TempDirectory directory;
    const std::string clean(251, 'a');
    const std::string cluttered = "01 - " + std::string(246, '\xff') + ".mp3";
    const std::string cp1251 = "07 " + std::string(248, '\xcf') + ".mp3";
    const std::string onlyClutter = std::string(251, '0') + ".mp3";
    for (const std::string& name : {clean + ".mp3", cluttered, cp1251, onlyClutter}) {
        ASSERT_EQ(name.size(), 255u);
        directory.AddFile(name);
    }

    const RunReport report = RunOver(directory, FileType::Mp3);

    // The two cluttered names shrink to 250 and 252 bytes. The 251 zeros would leave just ".mp3",
    // a hidden file, so that name is refused.
    EXPECT_EQ(report.renamed(), 2u);
    EXPECT_EQ(report.alreadyClean(), 1u);
    EXPECT_EQ(report.notRenamed(), 1u);
    const std::set<std::string> expected = {clean + ".mp3", cluttered.substr(5), cp1251.substr(3),
                                            onlyClutter};
    EXPECT_EQ(Describe(directory.Names()), Describe(expected));
    EXPECT_EQ(directory.ContentOf(cluttered.substr(5)), cluttered);
}

TEST(BadNamesTest, NamesThatMustNotBeUsedAreRefusedWithTheirReason) {
    struct Case {
        std::string name;
        Outcome outcome;
        Reason reason;
    };
    // What the stripping would leave decides the reason: nothing, "." or ".." is unusable, while
    // another name starting with a dot, such as "...", would be hidden. In ".01 hidden" the
    // leading dot means there is nothing to strip.
    const Case cases[] = {
        {"2009", Outcome::NotRenamed, Reason::UnusableName},
        {"-_# 01", Outcome::NotRenamed, Reason::UnusableName},
        {"01.", Outcome::NotRenamed, Reason::UnusableName},
        {"01..", Outcome::NotRenamed, Reason::UnusableName},
        {"1.mp3", Outcome::NotRenamed, Reason::WouldBeHidden},
        {"12. Title.mp3", Outcome::NotRenamed, Reason::WouldBeHidden},
        {"01 .hidden", Outcome::NotRenamed, Reason::WouldBeHidden},
        {"01 ...", Outcome::NotRenamed, Reason::WouldBeHidden},
        {".01 hidden", Outcome::AlreadyClean, Reason::None},
        {"01%20", Outcome::Renamed, Reason::None},
    };
    TempDirectory directory;
    std::set<std::string> names;
    for (const Case& c : cases) {
        directory.AddFile(c.name);
        names.insert(c.name);
    }

    const RunReport report = RunOver(directory, FileType::AllFiles, true);

    ASSERT_EQ(report.size(), std::size(cases));
    // Looked up by name, so the order of the report does not matter. With the size check above,
    // this shows that each file was reported exactly once.
    std::map<std::string, EntryReport> byName;
    for (std::size_t i = 0; i < report.size(); ++i) {
        byName.emplace(std::string(report[i].name), report[i]);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(byName.count(c.name), 1u);
        const EntryReport& entry = byName.at(c.name);
        EXPECT_EQ(entry.outcome, c.outcome);
        EXPECT_EQ(entry.reason, c.reason);
    }
    // The "01" is stripped before %20 turns into a space, so the new name is a single space. The
    // other way round the space would be stripped too, leaving nothing.
    names.erase("01%20");
    names.insert(" ");
    EXPECT_EQ(Describe(directory.Names()), Describe(names));
    EXPECT_FALSE(report.succeeded());
}

}  // namespace
}  // namespace kestrava::testing
