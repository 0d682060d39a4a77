// The portable-names rule over one table of every kind of name a stick refuses or a careless
// rule would change, each as a file's and as a folder's, checked against the name rules of FAT,
// exFAT and Windows written apart from the rule: the result is taken there, a second pass
// changes nothing, a name taken there already is kept byte for byte, a hidden name stays hidden,
// and no replacement or cut leaves a separator dangling.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "naming/name_list.h"
#include "naming/portable_names.h"
#include "run/rename_plan.h"

namespace kestrava {
namespace {

constexpr std::string_view kRefusedPrintable = "\"*:<>?\\|";

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return upper;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return lower;
}

bool IsReservedDevice(std::string_view name) {
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') {
        base.remove_suffix(1);
    }
    const std::string upper = Upper(base);
    for (const char* device : {"CON", "PRN", "AUX", "NUL"}) {
        if (upper == device) {
            return true;
        }
    }
    for (const std::string prefix : {"COM", "LPT"}) {
        for (const char* number :
             {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "\u00B9", "\u00B2", "\u00B3"}) {
            if (upper == prefix + number) {
                return true;
            }
        }
    }
    return false;
}

std::size_t Utf16Units(std::string_view utf8) {
    std::size_t units = 0;
    for (const char byte : utf8) {
        const auto b = static_cast<unsigned char>(byte);
        units += ((b & 0xC0) != 0x80 ? 1 : 0) + (b >= 0xF0 ? 1 : 0);
    }
    return units;
}

// Why FAT, exFAT or Windows would refuse `name` (valid UTF-8), or nullptr.
const char* RefusalOnAStick(std::string_view name) {
    if (name.empty()) {
        return "empty";
    }
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || kRefusedPrintable.find(c) != std::string_view::npos) {
            return "holds a refused character";
        }
    }
    if (name.back() == '.' || name.back() == ' ') {
        return "ends in a dot or space";
    }
    if (IsReservedDevice(name)) {
        return "is a reserved device name";
    }
    return Utf16Units(name) > 255 ? "is too long" : nullptr;
}

// The first and last byte of a file's name before its extension, or of a folder's whole name.
std::string_view Stem(std::string_view name, bool directory) {
    const std::size_t dot = directory ? std::string_view::npos : name.rfind('.');
    return dot == 0 || dot == std::string_view::npos ? name : name.substr(0, dot);
}

bool IsSeparator(char c) {
    return c == ' ' || c == '-';
}

std::size_t Count(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The kinds of name: every refused character alone, in runs and between words; names of only
// refused or control characters; hidden names; trailing dots and spaces of the whole name and of
// the stem; every reserved device name in both cases; long names with a replacement near the cut.
std::vector<std::string> NamesOfEveryKind() {
    std::vector<std::string> names = {
        "???.mp3", "08 - ???.mp3",  "<<<>>>.mp3", "|*.what",    "c:\\Users",
        ". .",     ".gitignore...", ".a:b.mp3",   " .x.mp3",    "...",
        "",        "   ",           "A -> B",     "A: - B.mp3", "\"Quoted\" <Mix>.mp3",
        "- ?x? -", "x - ? - y",     ":1.mp3",     "?.hidden",   "So Long....mp3",
    };
    std::string refused(kRefusedPrintable);
    for (char c = 0; c < 0x20; ++c) {
        refused += c;
    }
    refused += '\x7F';
    for (const char c : refused) {
        const std::string one(1, c);
        const std::string three(3, c);
        for (const std::string& name :
             {one, three, one + ".mp3", three + ".mp3", "A" + one + "B.mp3", "A " + three + " B",
              three + " Title.mp3", "Title " + one + ".mp3", "." + one, "." + one + "x.mp3",
              ".x" + three, one + " ." + one}) {
            names.push_back(name);
        }
    }
    for (const std::string trailing : {".", " ", "...", " . ", ". ", "  "}) {
        names.push_back("Song" + trailing + ".mp3");
        names.push_back("Song.mp3" + trailing);
        names.push_back("Album" + trailing);
        names.push_back("." + trailing);
    }
    std::vector<std::string> devices = {"CON", "PRN", "AUX", "NUL"};
    for (const std::string prefix : {"COM", "LPT"}) {
        for (const std::string number :
             {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "\u00B9", "\u00B2", "\u00B3"}) {
            devices.push_back(prefix + number);
        }
    }
    for (const std::string& device : devices) {
        const std::string lower = Lower(device);
        for (const std::string& cased : {device, lower, device.substr(0, 1) + lower.substr(1)}) {
            for (const std::string ending : {"", ".mp3", " .mp3", ".tar.gz", "?", ".", " "}) {
                names.push_back(cased + ending);
            }
        }
    }
    for (std::size_t length = 244; length <= 254; ++length) {
        for (const std::string replaced : {":b", " : b", " | b", "?b", " ?? b", "<b>", "\t b"}) {
            names.push_back(std::string(length, 'a') + replaced + ".mp3");
            names.push_back(std::string(length - 3, 'a') + " - " + replaced);
        }
    }
    return names;
}

TEST(PortableNamesSafety, EveryKindOfNameComesOutSafeStableAndUnchangedWhenValid) {
    for (const std::string& name : NamesOfEveryKind()) {
        for (const bool directory : {false, true}) {
            SCOPED_TRACE(::testing::PrintToString(name) + (directory ? " as a folder" : ""));
            const PortableName once = MakePortable(name, directory);
            const std::string& got = once.name;
            const char* refusal = RefusalOnAStick(got);
            EXPECT_EQ(refusal, nullptr) << ::testing::PrintToString(got) << " " << refusal;
            const PortableName twice = MakePortable(got, directory);
            EXPECT_EQ(twice.name, got);
            EXPECT_TRUE(twice.changes.Empty());
            if (RefusalOnAStick(name) == nullptr) {
                EXPECT_EQ(got, name) << "a name taken everywhere changed";
            }
            EXPECT_EQ(got.front() == '.', !name.empty() && name.front() == '.');
            EXPECT_LE(Count(got, "- -"), Count(name, "- -")) << got;
            const std::string_view stem = Stem(got, directory);
            const std::string_view ownStem =
                Stem(std::string_view(name).substr(0, name.find_last_not_of(". ") + 1), directory);
            if (ownStem.empty()) {
                continue;
            }
            if (IsSeparator(stem.back())) {
                EXPECT_EQ(stem.back(), ownStem.back()) << "a separator left at the end: " << got;
            }
            if (IsSeparator(stem.front())) {
                EXPECT_EQ(stem.front(), ownStem.front()) << "a separator left in front: " << got;
            }
        }
    }
}

// What a plan with portable names makes of `name` alone in its folder: its new name, or its own
// where it is not renamed.
std::string PlannedName(std::string_view name, bool album, Decision& decision) {
    NameList names;
    names.Add(name);
    const FolderPlan plan = PlanFolder(std::move(names), {.album = album, .portable = true});
    decision = plan.entries[0].decision;
    return std::string(decision == Decision::Rename ? plan.newNames[0] : plan.names[0]);
}

// The same kinds of name as entries, bare and after a track number, through the track rule (the
// text's or the album's) and the portable step: each comes out with a name a stick takes (its
// own where the plan refuses a rename), and with the text's rule a second plan renames nothing.
// (The album's rule says itself where a second run would change a name again.)
TEST(PortableNamesSafety, EveryKindOfEntryIsLeftWithANameAStickTakesThatASecondRunKeeps) {
    for (const std::string& own : NamesOfEveryKind()) {
        for (const std::string& name : {own, "07 " + own, "07 - " + own}) {
            for (const bool album : {false, true}) {
                if (name.empty()) {
                    continue;
                }
                SCOPED_TRACE(::testing::PrintToString(name) + (album ? " in an album" : ""));
                Decision decision{};
                const std::string now = PlannedName(name, album, decision);
                EXPECT_EQ(RefusalOnAStick(now), nullptr) << ::testing::PrintToString(now);
                if (!album) {
                    Decision again{};
                    EXPECT_EQ(PlannedName(now, album, again), now);
                }
            }
        }
    }
}

}  // namespace
}  // namespace kestrava
