// Checks the portable-names rule by its promises, with a checker of the FAT, exFAT and NTFS name
// rules written apart from it (ICU's C interface for UTF-8, UTF-16 and NFC): the result is
// accepted there, composed, never empty, and a second pass leaves it alone; a name those take
// already (and composed) comes back byte for byte; a hidden name stays hidden and no other
// becomes hidden; no replacement or cut leaves "- -" or a space or "-" at an end that the name
// did not have; a name left alone has no change noted; a name that is not UTF-8 keeps its other
// bytes; the clash key ignores letter case and trailing dots.
//
// Input: one control byte (its lowest bit: the name is a folder's), then the name.
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "naming/portable_names.h"

namespace {

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

void Require(bool holds, const char* what, std::string_view input, std::string_view got) {
    if (!holds) {
        std::fprintf(stderr, "broken: %s\ninput: %s\ngot:   %s\n", what, Hex(input).c_str(),
                     Hex(got).c_str());
        std::abort();
    }
}

// `text` in UTF-16, or nullopt when it is not valid UTF-8: measured first, then converted.
std::optional<std::u16string> Utf16(std::string_view text) {
    const auto bytes = static_cast<std::int32_t>(text.size());
    std::int32_t units = 0;
    UErrorCode measuring = U_ZERO_ERROR;
    u_strFromUTF8(nullptr, 0, &units, text.data(), bytes, &measuring);
    if (measuring != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(measuring)) {
        return std::nullopt;
    }
    std::u16string converted(static_cast<std::size_t>(units), u'\0');
    UErrorCode converting = U_ZERO_ERROR;
    u_strFromUTF8(converted.data(), units, nullptr, text.data(), bytes, &converting);
    return U_FAILURE(converting) ? std::nullopt : std::optional(converted);
}

bool IsRefusedByte(unsigned char c) {
    static constexpr std::string_view kRefused = "\"*:<>?\\|";
    return c < 0x20 || c == 0x7F || kRefused.find(static_cast<char>(c)) != std::string_view::npos;
}

bool EndsInDotOrSpace(std::string_view text) {
    return !text.empty() && (text.back() == '.' || text.back() == ' ');
}

bool IsReserved(std::string_view name) {
    std::string base(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ') {
        base.pop_back();
    }
    for (char& c : base) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
        }
    }
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") {
        return true;
    }
    for (const char* device : {"COM", "LPT"}) {
        for (const char* number :
             {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "\u00B9", "\u00B2", "\u00B3"}) {
            if (base == std::string(device) + number) {
                return true;
            }
        }
    }
    return false;
}

// The name rules of FAT, exFAT and NTFS (with windows_names).
const char* Refusal(std::string_view name) {
    if (name.empty()) {
        return "empty";
    }
    for (const char c : name) {
        if (IsRefusedByte(static_cast<unsigned char>(c))) {
            return "holds a refused character";
        }
    }
    if (EndsInDotOrSpace(name)) {
        return "ends in a dot or space";
    }
    if (IsReserved(name)) {
        return "is a reserved device name";
    }
    const std::optional<std::u16string> units = Utf16(name);
    if (units ? units->size() > 255 : name.size() > 255) {
        return "is too long";
    }
    return nullptr;
}

// A file's name before its extension, or a folder's whole name.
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

// Whether `name` holds the run of separators `run` as its own: after a byte that is no
// separator, and before what may go from an end (a dot, a space, a refused character) or at its
// end.
bool HoldsRunBeforeAnEnd(std::string_view name, std::string_view run) {
    for (std::size_t at = name.find(run); at != std::string_view::npos;
         at = name.find(run, at + 1)) {
        const std::size_t next = at + run.size();
        const bool after = at == 0 || !IsSeparator(name[at - 1]);
        const bool before = next == name.size() || name[next] == '.' || name[next] == ' ' ||
                            IsRefusedByte(static_cast<unsigned char>(name[next]));
        if (after && before) {
            return true;
        }
    }
    return false;
}

// Whether `got` has a separator at an end of its stem, or a "- -", that `name` did not have: a
// stem that ends in separators must not end at a cut, and the name must hold them the same way
// (after the same byte, and before a dot or at its end); one that starts with one must start as
// the name does.
bool LeavesASeparatorDangling(std::string_view name, std::string got, bool directory,
                              const kestrava::PortableChanges& changes) {
    if (changes.Has(kestrava::PortableChange::ReservedName)) {
        got.erase(got.find('_'), 1);  // the mark after a device name ("prn .mp3": "prn_ .mp3")
    }
    const bool shortened = changes.Has(kestrava::PortableChange::Shortened);
    const std::string_view stem = Stem(got, directory);
    if (stem.empty() || name.empty()) {
        return false;
    }
    // After a cut, the stem of the name's end is gone: where there is no extension the cut ends
    // the name, and it must not end at a separator. (Whether a cut that left a dot kept the
    // extension or ended in a long one is not told here: the table tests hold those cuts.)
    const bool frontOrPairLeft = (IsSeparator(stem.front()) && stem.front() != name.front()) ||
                                 Count(got, "- -") > Count(name, "- -");
    if (shortened) {
        const bool onlySeparators = got.find_first_not_of(" -.") == std::string::npos;
        return frontOrPairLeft ||
               (stem.size() == got.size() && IsSeparator(got.back()) && !onlySeparators);
    }
    const std::size_t text = stem.find_last_not_of(" -");
    const std::string_view run = stem.substr(text == std::string_view::npos ? 0 : text + 1);
    const bool heldSo = HoldsRunBeforeAnEnd(name, run);
    return frontOrPairLeft || (IsSeparator(stem.back()) && !heldSo);
}

bool IsNfc(const std::u16string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    const UBool normalized =
        unorm2_isNormalized(nfc, text.data(), static_cast<std::int32_t>(text.size()), &status);
    return U_SUCCESS(status) && normalized;
}

// Whether the bytes from 0x80 up of `part` appear in `whole` in the same order.
bool KeepsNonAsciiBytesOf(std::string_view part, std::string_view whole) {
    std::size_t at = 0;
    for (const char c : part) {
        if (static_cast<unsigned char>(c) < 0x80) {
            continue;
        }
        at = whole.find(c, at);
        if (at == std::string_view::npos) {
            return false;
        }
        ++at;
    }
    return true;
}

// `text` without the look-alikes the rule writes in place of refused characters and dots: the
// full-width forms and the Control Pictures.
std::string WithoutLookAlikes(std::string_view text) {
    std::string kept(text);
    std::vector<std::string> lookAlikes = {"\uFF02", "\uFF0A", "\uFF1A", "\uFF1C", "\uFF1E",
                                           "\uFF1F", "\uFF3C", "\uFF5C", "\uFF0E", "\u2421"};
    for (char32_t control = 0; control < 0x20; ++control) {
        lookAlikes.push_back({'\xE2', '\x90', static_cast<char>(0x80 + control)});
    }
    for (const std::string& lookAlike : lookAlikes) {
        for (std::size_t at = kept.find(lookAlike); at != std::string::npos;
             at = kept.find(lookAlike, at)) {
            kept.erase(at, lookAlike.size());
        }
    }
    return kept;
}

std::string WithAsciiLettersInUpperCase(std::string_view text) {
    std::string upper;
    std::transform(text.begin(), text.end(), std::back_inserter(upper),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    return upper;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t controlSize = std::min<std::size_t>(size, 1);
    const bool directory = controlSize == 1 && (data[0] & 1) != 0;
    const std::string_view name(reinterpret_cast<const char*>(data) + controlSize,
                                size - controlSize);
    const kestrava::PortableName result = kestrava::MakePortable(name, directory);
    const std::string& got = result.name;

    const char* refusal = Refusal(got);
    Require(refusal == nullptr, refusal == nullptr ? "" : refusal, name, got);
    const std::optional<std::u16string> ownUnits = Utf16(name);
    if (Refusal(name) == nullptr && (!ownUnits || IsNfc(*ownUnits))) {
        Require(got == name, "changed a name every file system takes", name, got);
    }
    Require((got.front() == '.') == (!name.empty() && name.front() == '.'),
            "hid a name, or showed a hidden one", name, got);
    Require(!LeavesASeparatorDangling(name, got, directory, result.changes),
            "left a separator dangling", name, got);
    const std::optional<std::u16string> units = Utf16(got);
    Require(units.has_value() == result.validUtf8, "says wrongly whether it is UTF-8", name, got);
    if (units) {
        Require(IsNfc(*units), "not composed", name, got);
        Require(got.size() <= std::max<std::size_t>(255, name.size()), "grew past 255 bytes", name,
                got);
    } else {
        const bool lookAlikes = result.changes.Has(kestrava::PortableChange::LookAlikes);
        Require(KeepsNonAsciiBytesOf(lookAlikes ? WithoutLookAlikes(got) : got, name),
                "changed a byte of a name that is not UTF-8", name, got);
    }
    Require(result.changes.Empty() == (got == name), "changes noted for an unchanged name", name,
            got);

    const kestrava::PortableName again = kestrava::MakePortable(got, directory);
    Require(again.name == got && again.changes.Empty(), "a second pass changed it", name,
            again.name);
    // The overload that reuses a result gives the same, whatever it held before.
    static kestrava::PortableName reused;
    kestrava::MakePortable(name, directory, reused);
    Require(reused.name == got && reused.changes == result.changes &&
                reused.validUtf8 == result.validUtf8,
            "the reusing overload differs", name, reused.name);

    const std::string key = kestrava::PortableClashKey(name);
    Require(kestrava::PortableClashKey(WithAsciiLettersInUpperCase(name)) == key,
            "the clash key depends on letter case", name, key);
    Require(kestrava::PortableClashKey(std::string(name) + ". ") == key,
            "the clash key depends on trailing dots", name, key);
    return 0;
}
