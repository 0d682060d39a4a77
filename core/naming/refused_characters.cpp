#include "naming/refused_characters.h"

#include <array>
#include <cstdint>
#include <iterator>

namespace kestrava::portable {
namespace {

// What step 1 does with a byte.
enum class Treatment : std::uint8_t {
    Plain,       // printable ASCII that every file system takes: kept
    NonAscii,    // part of a longer character, or of a name that is not UTF-8: kept
    Apostrophe,  // becomes "'"
    Dash,        // a separator: "-" between words
    Colon,       // a separator: " - " between words, "-" between digits
    Drop,        // goes
    Whitespace,  // a control character that separates words: a space
    Control,     // any other control character: goes
};

struct RefusedCharacter {
    char character;
    Treatment treatment;
    std::string_view lookAlike;  // its full-width form
};

// The one table of the characters FAT, exFAT and NTFS refuse that are not control characters
// (all control characters are refused too; those that separate words are listed as well).
constexpr RefusedCharacter kRefusedCharacters[] = {
    {'"', Treatment::Apostrophe, "\uFF02"},  {'*', Treatment::Drop, "\uFF0A"},
    {':', Treatment::Colon, "\uFF1A"},       {'<', Treatment::Dash, "\uFF1C"},
    {'>', Treatment::Dash, "\uFF1E"},        {'?', Treatment::Drop, "\uFF1F"},
    {'\\', Treatment::Dash, "\uFF3C"},       {'|', Treatment::Dash, "\uFF5C"},
    {'\t', Treatment::Whitespace, "\u2409"}, {'\n', Treatment::Whitespace, "\u240A"},
    {'\v', Treatment::Whitespace, "\u240B"}, {'\f', Treatment::Whitespace, "\u240C"},
    {'\r', Treatment::Whitespace, "\u240D"},
};

constexpr std::array<Treatment, 256> kTreatments = [] {
    std::array<Treatment, 256> treatments{};
    for (std::size_t byte = 0; byte < treatments.size(); ++byte) {
        treatments[byte] = byte < 0x20 || byte == 0x7F ? Treatment::Control
                           : byte < 0x80               ? Treatment::Plain
                                                       : Treatment::NonAscii;
    }
    for (const RefusedCharacter& refused : kRefusedCharacters) {
        treatments[static_cast<unsigned char>(refused.character)] = refused.treatment;
    }
    return treatments;
}();

static_assert(
    [] {
        for (const char refused : kRefusedPrintableCharacters) {
            const Treatment treatment = kTreatments[static_cast<unsigned char>(refused)];
            if (treatment == Treatment::Plain || treatment == Treatment::Control) {
                return false;
            }
        }
        return kRefusedPrintableCharacters.size() + 5 == std::size(kRefusedCharacters);
    }(),
    "the header names every printable character the table replaces");

Treatment TreatmentOf(char byte) {
    return kTreatments[static_cast<unsigned char>(byte)];
}

bool IsRefused(Treatment treatment) {
    return treatment != Treatment::Plain && treatment != Treatment::NonAscii;
}

// A byte of the runs step 1 tidies: a space, a "-", or a refused character that is a separator
// or goes. (A quote becomes an apostrophe, which is text.)
bool IsRunByte(char byte) {
    const Treatment treatment = TreatmentOf(byte);
    return byte == ' ' || byte == '-' ||
           (IsRefused(treatment) && treatment != Treatment::Apostrophe);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// What a run of spaces, "-" and refused characters between `before` and `after` becomes: one
// separator for all of it, so that no " -" or "- -" is left over.
std::string_view SeparatorFor(std::string_view run, char before, char after) {
    bool space = false;
    bool dash = false;
    bool colon = false;
    for (const char byte : run) {
        const Treatment treatment = TreatmentOf(byte);
        space = space || byte == ' ' || treatment == Treatment::Whitespace;
        dash = dash || byte == '-' || treatment == Treatment::Dash;
        colon = colon || treatment == Treatment::Colon;
    }
    if (space) {
        return dash || colon ? " - " : " ";
    }
    if (dash || (colon && IsDigit(before) && IsDigit(after))) {
        return "-";
    }
    return colon ? " - " : "";
}

// The name's text ends after its last byte that is neither a dot, a space, nor one of a run:
// what follows goes, or is kept as the name's own separators. So the extension the name is left
// with is the last dot before that end ("Title.???" keeps none).
std::size_t TextEnd(std::string_view name) {
    std::size_t end = name.size();
    while (end > 0 && (name[end - 1] == '.' || IsRunByte(name[end - 1]))) {
        --end;
    }
    return end;
}

// The ends of a name that a run of separators must not be left at.
struct NameEnds {
    std::size_t end;
    std::size_t dot;

    NameEnds(std::string_view name, bool directory)
        : end(TextEnd(name)), dot(ExtensionDot(name.substr(0, end), directory)) {}

    // Whether a run from `begin` to `stop` touches an end: the start (after the dot of a hidden
    // name), the end, or either side of the extension's dot.
    bool Touch(std::string_view name, std::size_t begin, std::size_t stop) const {
        const bool atStart = begin == 0 || (begin == 1 && name.front() == '.');
        const bool besideDot = dot != std::string_view::npos && (stop == dot || begin == dot + 1);
        return atStart || stop >= end || besideDot;
    }
};

void NoteChangesOf(std::string_view run, PortableChanges& changes) {
    for (const char byte : run) {
        const Treatment treatment = TreatmentOf(byte);
        if (treatment == Treatment::Whitespace || treatment == Treatment::Control) {
            changes.Add(PortableChange::RemovedControls);
        } else if (IsRefused(treatment)) {
            changes.Add(PortableChange::ReplacedCharacters);
        }
    }
}

}  // namespace

Content ContentOf(std::string_view name) {
    Content content = Content::PlainAscii;
    for (const char byte : name) {
        switch (TreatmentOf(byte)) {
            case Treatment::Plain:
                break;
            case Treatment::NonAscii:
                content = Content::NonAscii;
                break;
            default:
                return Content::Refused;
        }
    }
    return content;
}

std::size_t ExtensionDot(std::string_view name, bool directory) {
    const std::size_t dot = directory ? std::string_view::npos : name.rfind('.');
    return dot == 0 ? std::string_view::npos : dot;
}

void AppendReplaced(std::string_view name, bool directory, std::string& out,
                    PortableChanges& changes) {
    const NameEnds ends(name, directory);
    for (std::size_t i = 0; i < name.size();) {
        if (name[i] == '"') {
            out += '\'';
            changes.Add(PortableChange::ReplacedCharacters);
            ++i;
            continue;
        }
        if (!IsRunByte(name[i])) {
            out += name[i++];
            continue;
        }
        std::size_t end = i;
        bool refused = false;
        while (end < name.size() && IsRunByte(name[end])) {
            refused = refused || IsRefused(TreatmentOf(name[end]));
            ++end;
        }
        const std::string_view run = name.substr(i, end - i);
        if (!refused) {
            out += run;  // the name's own spaces and dashes
        } else if (!ends.Touch(name, i, end)) {
            out += SeparatorFor(run, name[i - 1], name[end]);
        }
        NoteChangesOf(run, changes);
        i = end;
    }
}

void AppendLookAlikes(std::string_view name, std::string& out) {
    for (const char byte : name) {
        const Treatment treatment = TreatmentOf(byte);
        if (!IsRefused(treatment)) {
            out += byte;
            continue;
        }
        const auto code = static_cast<unsigned char>(byte);
        if (treatment == Treatment::Control) {
            // U+2400 + the code, U+2421 for DEL: E2 90 80 + the code, or E2 90 A1.
            out += "\xE2\x90";
            out += static_cast<char>(code == 0x7F ? 0xA1 : 0x80 + code);
            continue;
        }
        for (const RefusedCharacter& refused : kRefusedCharacters) {
            if (refused.character == byte) {
                out += refused.lookAlike;
                break;
            }
        }
    }
}

}  // namespace kestrava::portable
