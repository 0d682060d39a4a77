#include "naming/portable_names.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/normalizer2.h>
#include <unicode/stringpiece.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <cstddef>

namespace kestrava {
namespace {

// What step 1 does with a byte.
enum class Treatment : std::uint8_t {
    Plain,       // printable ASCII that every file system takes: kept
    NonAscii,    // part of a longer character, or of a name that is not UTF-8: kept
    Apostrophe,  // becomes "'"
    Dash,        // becomes "-", unless a "-" is already beside it
    Separator,   // ":" becomes " - ", "-" between digits, nothing at either end
    Drop,        // goes
    Whitespace,  // a control character that separates words: becomes " "
    Control,     // any other control character: goes
};

struct RefusedCharacter {
    char character;
    Treatment treatment;
};

// The one table of the characters FAT, exFAT and NTFS refuse that are not control characters
// (all control characters are refused too; those that separate words are listed as well).
constexpr RefusedCharacter kRefusedCharacters[] = {
    {'"', Treatment::Apostrophe},  {'*', Treatment::Drop},        {':', Treatment::Separator},
    {'<', Treatment::Dash},        {'>', Treatment::Dash},        {'?', Treatment::Drop},
    {'\\', Treatment::Dash},       {'|', Treatment::Dash},        {'\t', Treatment::Whitespace},
    {'\n', Treatment::Whitespace}, {'\v', Treatment::Whitespace}, {'\f', Treatment::Whitespace},
    {'\r', Treatment::Whitespace},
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

// Reserved device names as the part before the first dot: these whole, or one of the prefixes
// followed by one digit 1-9 or superscript digit.
constexpr std::string_view kDeviceNames[] = {"CON", "PRN", "AUX", "NUL"};
constexpr std::string_view kNumberedDevicePrefixes[] = {"COM", "LPT"};
constexpr std::string_view kSuperscriptDigits[] = {"\u00B9", "\u00B2", "\u00B3"};

constexpr std::size_t kLongestName = 255;  // UTF-16 units; bytes for a name that is not UTF-8
constexpr std::size_t kLongestKeptExtension = 16;  // bytes, with its dot
// A cut moves back to the start of a combining sequence when that is at most this many bytes
// back; a longer sequence is cut inside.
constexpr std::size_t kNearestSequenceStart = 32;
constexpr std::string_view kTrailing = ". ";

enum class Content { PlainAscii, NonAscii, Refused };

// The most a name needs: plain ASCII is kept as it is, other bytes need a look at UTF-8, and a
// refused character needs step 1.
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

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool EndsWith(const std::string& text, char c) {
    return !text.empty() && text.back() == c;
}

// Appends the separator a ":" at `name[at]` becomes, taking in the spaces on both sides (and a
// standalone "-" after it); returns the index of the last byte it took.
std::size_t AppendSeparator(std::string_view name, std::size_t at, std::string& out) {
    const std::size_t next = at + 1;
    if (!out.empty() && IsDigit(out.back()) && next < name.size() && IsDigit(name[next])) {
        out += '-';
        return at;
    }
    while (EndsWith(out, ' ')) {
        out.pop_back();
    }
    std::size_t after = std::min(name.find_first_not_of(' ', next), name.size());
    if (after < name.size() && name[after] == '-' &&
        (after + 1 == name.size() || name[after + 1] == ' ')) {
        after = std::min(name.find_first_not_of(' ', after + 1), name.size());
    }
    const bool atAnEnd = out.empty() || after == name.size() || name[after] == '.';
    if (!atAnEnd) {
        if (!EndsWith(out, '-')) {
            out += " - ";
        } else if (out.size() >= 2 && out[out.size() - 2] == ' ') {
            out += ' ';  // " -" was there already: ":" only completes it
        }
    }
    return after - 1;
}

// Step 1: `name` with its refused characters replaced, appended to `out`.
void AppendReplaced(std::string_view name, std::string& out, PortableChanges& changes) {
    // Just after a character that was replaced: a space here merges with one before it.
    bool atReplacement = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const Treatment treatment = TreatmentOf(c);
        switch (treatment) {
            case Treatment::Plain:
            case Treatment::NonAscii:
                if (c == ' ' && atReplacement && (out.empty() || out.back() == ' ')) {
                    continue;
                }
                out += c;
                atReplacement = false;
                continue;
            case Treatment::Apostrophe:
                out += '\'';
                break;
            case Treatment::Dash:
                if (!EndsWith(out, '-') && (i + 1 == name.size() || name[i + 1] != '-')) {
                    out += '-';
                }
                break;
            case Treatment::Separator:
                i = AppendSeparator(name, i, out);
                break;
            case Treatment::Whitespace:
                if (!out.empty() && out.back() != ' ') {
                    out += ' ';
                }
                break;
            case Treatment::Drop:
            case Treatment::Control:
                break;
        }
        const bool control = treatment == Treatment::Whitespace || treatment == Treatment::Control;
        changes.Add(control ? PortableChange::RemovedControls : PortableChange::ReplacedCharacters);
        atReplacement = true;
    }
}

// Calls `visit(start, end, codePoint)` for each character of `text`, which must be valid UTF-8
// and shorter than INT32_MAX, until it returns false.
template <typename Visit>
void ForEachCodePoint(std::string_view text, Visit visit) {
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        const std::int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(text.data(), i, length, c);
        if (!visit(static_cast<std::size_t>(start), static_cast<std::size_t>(i), c)) {
            return;
        }
    }
}

bool IsValidUtf8(std::string_view text) {
    if (text.size() >= INT32_MAX) {
        return false;
    }
    bool valid = true;
    ForEachCodePoint(text, [&](std::size_t, std::size_t, UChar32 c) { return valid = c >= 0; });
    return valid;
}

// The length in UTF-16 units of `text`, valid UTF-8: one per character, two from U+10000 on.
std::size_t Utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (const char byte : text) {
        const auto b = static_cast<unsigned char>(byte);
        units += (b & 0xC0) != 0x80 ? 1 : 0;  // each lead byte
        units += b >= 0xF0 ? 1 : 0;           // and the second unit of a 4-byte character
    }
    return units;
}

const icu::Normalizer2* Nfc() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    return U_SUCCESS(status) ? nfc : nullptr;
}

icu::StringPiece PieceOf(std::string_view text) {
    return {text.data(), static_cast<std::int32_t>(text.size())};
}

// `text`, valid UTF-8, in the normalization form `form`.
std::string Normalized(const icu::Normalizer2& form, std::string_view text) {
    std::string normalized;
    icu::StringByteSink<std::string> sink(&normalized, static_cast<std::int32_t>(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    form.normalizeUTF8(0, PieceOf(text), sink, nullptr, status);
    return U_SUCCESS(status) ? normalized : std::string(text);
}

// Step 2, for valid UTF-8; ICU's quick check first, so that a composed name costs only that.
void Compose(std::string& name, PortableChanges& changes) {
    const icu::Normalizer2* nfc = Nfc();
    UErrorCode status = U_ZERO_ERROR;
    if (nfc == nullptr || nfc->isNormalizedUTF8(PieceOf(name), status) || U_FAILURE(status)) {
        return;
    }
    std::string composed = Normalized(*nfc, name);
    if (composed != name) {
        name.swap(composed);
        changes.Add(PortableChange::Composed);
    }
}

// Where the extension's dot is: the last dot that is not the first byte; npos for a folder, or
// for a name without one.
std::size_t ExtensionDot(std::string_view name, bool directory) {
    const std::size_t dot = directory ? std::string_view::npos : name.rfind('.');
    return dot == 0 ? std::string_view::npos : dot;
}

// The length of `text` without its trailing dots and spaces.
std::size_t TrimmedLength(std::string_view text) {
    const std::size_t last = text.find_last_not_of(kTrailing);
    return last == std::string_view::npos ? 0 : last + 1;
}

bool EndsWithDotOrSpace(std::string_view name, bool directory) {
    if (TrimmedLength(name) != name.size()) {
        return true;
    }
    const std::size_t dot = ExtensionDot(name, directory);
    return dot != std::string_view::npos && TrimmedLength(name.substr(0, dot)) != dot;
}

// Step 3.
bool TrimTrailingDotsAndSpaces(std::string& name, bool directory) {
    const std::size_t before = name.size();
    name.resize(TrimmedLength(name));
    const std::size_t dot = ExtensionDot(name, directory);
    if (dot != std::string::npos) {
        const std::size_t stemEnd = TrimmedLength(std::string_view(name).substr(0, dot));
        name.erase(stemEnd, dot - stemEnd);
    }
    return name.size() != before;
}

bool EqualsIgnoringAsciiCase(std::string_view text, std::string_view upper) {
    return std::equal(text.begin(), text.end(), upper.begin(), upper.end(), [](char a, char b) {
        return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
    });
}

bool IsNumberedDevice(std::string_view base) {
    if (base.size() < 4) {
        return false;
    }
    const std::string_view prefix = base.substr(0, 3);
    const std::string_view number = base.substr(3);
    const auto isPrefix = [&](std::string_view device) {
        return EqualsIgnoringAsciiCase(prefix, device);
    };
    const auto isNumber = [&](std::string_view digit) { return number == digit; };
    return std::any_of(std::begin(kNumberedDevicePrefixes), std::end(kNumberedDevicePrefixes),
                       isPrefix) &&
           ((number.size() == 1 && number[0] >= '1' && number[0] <= '9') ||
            std::any_of(std::begin(kSuperscriptDigits), std::end(kSuperscriptDigits), isNumber));
}

// The length of the reserved device name `name` starts with (step 4); 0 when it is none.
std::size_t ReservedNameLength(std::string_view name) {
    std::string_view base = name.substr(0, name.find('.'));
    base = base.substr(0, base.find_last_not_of(' ') + 1);
    const auto isDevice = [&](std::string_view device) {
        return EqualsIgnoringAsciiCase(base, device);
    };
    const bool reserved = std::any_of(std::begin(kDeviceNames), std::end(kDeviceNames), isDevice) ||
                          IsNumberedDevice(base);
    return reserved ? base.size() : 0;
}

bool NeedsPrefix(std::string_view name) {
    return name.empty() || name.front() == '.';
}

// Steps 3 to 5.
void Finish(std::string& name, bool directory, PortableChanges& changes) {
    if (TrimTrailingDotsAndSpaces(name, directory)) {
        changes.Add(PortableChange::TrailingDotsOrSpaces);
    }
    if (const std::size_t reserved = ReservedNameLength(name); reserved != 0) {
        name.insert(reserved, 1, '_');
        changes.Add(PortableChange::ReservedName);
    }
    if (NeedsPrefix(name)) {
        name.insert(0, 1, '_');
        changes.Add(PortableChange::Prefixed);
    }
}

// Where to cut `head`, valid UTF-8, to take at most `bytes` bytes and `units` UTF-16 units: at
// a character boundary, at the start of a combining sequence where one is near.
std::size_t CutOfUtf8(std::string_view head, std::size_t bytes, std::size_t units) {
    const icu::Normalizer2* nfc = Nfc();
    std::size_t fits = 0;
    std::size_t sequenceStart = 0;
    std::size_t unitsTaken = 0;
    ForEachCodePoint(head, [&](std::size_t start, std::size_t end, UChar32 c) {
        if (nfc == nullptr || nfc->hasBoundaryBefore(c)) {
            sequenceStart = start;
        }
        unitsTaken += U16_LENGTH(c);
        if (end > bytes || unitsTaken > units) {
            return false;
        }
        fits = end;
        return true;
    });
    if (fits == head.size() || fits == sequenceStart) {
        return fits;
    }
    return sequenceStart > 0 && fits - sequenceStart <= kNearestSequenceStart ? sequenceStart
                                                                              : fits;
}

// Step 6, before the steps 3-5 once more; whether it cut.
bool Shorten(std::string& name, bool directory, bool utf8, std::size_t byteLimit) {
    const bool tooLong = name.size() > byteLimit ||
                         (utf8 && name.size() > kLongestName && Utf16Length(name) > kLongestName);
    if (!tooLong) {
        return false;
    }
    const std::size_t dot = ExtensionDot(name, directory);
    const std::size_t tail = dot == std::string::npos || name.size() - dot > kLongestKeptExtension
                                 ? 0
                                 : name.size() - dot;
    const std::size_t headSize = name.size() - tail;
    const std::string_view head = std::string_view(name).substr(0, headSize);
    const std::size_t byteBudget = byteLimit - tail;
    const std::size_t cut =
        utf8 ? CutOfUtf8(head, byteBudget,
                         kLongestName - Utf16Length(std::string_view(name).substr(headSize)))
             : std::min(headSize, byteBudget);
    name.erase(cut, headSize - cut);
    return true;
}

// A plain ASCII name that the rule leaves as it is.
bool IsPortablePlainName(std::string_view name, bool directory) {
    return name.size() <= kLongestName && !NeedsPrefix(name) &&
           !EndsWithDotOrSpace(name, directory) && ReservedNameLength(name) == 0;
}

void FoldAsciiLetters(std::string& text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
}

// Steps 2 to 6 on what step 1 left of a name of `ownLength` bytes.
void ComposeFinishAndFit(std::string& name, bool directory, std::size_t ownLength,
                         PortableName& result) {
    result.validUtf8 = IsValidUtf8(name);
    if (result.validUtf8) {
        Compose(name, result.changes);
    }
    Finish(name, directory, result.changes);
    const std::size_t byteLimit =
        result.validUtf8 ? std::max(kLongestName, ownLength) : kLongestName;
    if (Shorten(name, directory, result.validUtf8, byteLimit)) {
        result.changes.Add(PortableChange::Shortened);
        Finish(name, directory, result.changes);
    }
}

}  // namespace

void MakePortable(std::string_view name, bool directory, PortableName& result) {
    result.changes = {};
    result.validUtf8 = true;
    std::string& out = result.name;
    const Content content = ContentOf(name);
    if (content == Content::PlainAscii && IsPortablePlainName(name, directory)) {
        out.assign(name);
        return;
    }
    if (content == Content::Refused) {
        out.clear();
        AppendReplaced(name, out, result.changes);
    } else {
        out.assign(name);
    }
    // What step 1 left decides: removing a control character may join a split character.
    ComposeFinishAndFit(out, directory, name.size(), result);
    // Cutting a name that is not UTF-8 may leave one that is, to be composed as well.
    if (!result.validUtf8 && IsValidUtf8(out)) {
        ComposeFinishAndFit(out, directory, name.size(), result);
    }
}

PortableName MakePortable(std::string_view name, bool directory) {
    PortableName result;
    MakePortable(name, directory, result);
    return result;
}

std::string PortableClashKey(std::string_view name) {
    std::string key(name);
    TrimTrailingDotsAndSpaces(key, false);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (ContentOf(key) == Content::PlainAscii || !IsValidUtf8(key) || U_FAILURE(status)) {
        FoldAsciiLetters(key);
        return key;
    }
    // Canonical caseless matching: decomposed, folded, decomposed again.
    const std::string decomposed = Normalized(*nfd, key);
    std::string folded;
    icu::StringByteSink<std::string> sink(&folded, static_cast<std::int32_t>(decomposed.size()));
    icu::CaseMap::utf8Fold(U_FOLD_CASE_DEFAULT, PieceOf(decomposed), sink, nullptr, status);
    if (U_FAILURE(status)) {
        FoldAsciiLetters(key);
        return key;
    }
    return Normalized(*nfd, folded);
}

}  // namespace kestrava
