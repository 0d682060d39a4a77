#include "naming/portable_length.h"

#include <unicode/normalizer2.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "naming/refused_characters.h"

namespace kestrava::portable {
namespace {

constexpr std::size_t kLongestKeptExtension = 16;  // bytes, with its dot
// A cut moves back to the start of a combining sequence when that is at most this many bytes
// back; a longer sequence is cut inside.
constexpr std::size_t kNearestSequenceStart = 32;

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

// Where to cut `head`, valid UTF-8, to take at most `bytes` bytes and `units` UTF-16 units: at
// a character boundary, at the start of a combining sequence where one is near.
std::size_t CutOfUtf8(std::string_view head, std::size_t bytes, std::size_t units) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    std::size_t fits = 0;
    std::size_t sequenceStart = 0;
    std::size_t unitsTaken = 0;
    ForEachCodePoint(head, [&](std::size_t start, std::size_t end, UChar32 c) {
        if (U_FAILURE(status) || nfc->hasBoundaryBefore(c)) {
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

// Where to cut `head`, which is not UTF-8, to take at most `bytes` bytes: not inside what reads
// as a UTF-8 character (a look-alike the rule wrote, or the name's own), when one is there.
std::size_t CutOfBytes(std::string_view head, std::size_t bytes) {
    const std::size_t fits = std::min(head.size(), bytes);
    const auto isContinuation = [&](std::size_t at) {
        return (static_cast<unsigned char>(head[at]) & 0xC0) == 0x80;
    };
    std::size_t start = fits;
    while (start > 0 && fits - start < 3 && start < head.size() && isContinuation(start)) {
        --start;
    }
    const bool insideACharacter = start < fits && static_cast<unsigned char>(head[start]) >= 0xC0;
    return insideACharacter ? start : fits;
}

// Moves a cut at `cut` back over the spaces, "-" and dots before it, so that no separator is
// left dangling (dots and spaces at the end would go, and lay bare a "-"), unless nothing would
// be left.
std::size_t BackOverSeparators(std::string_view name, std::size_t cut) {
    const std::size_t last = name.substr(0, cut).find_last_not_of(" -.");
    return last == std::string_view::npos ? cut : last + 1;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    if (text.size() >= INT32_MAX) {
        return false;
    }
    bool valid = true;
    ForEachCodePoint(text, [&](std::size_t, std::size_t, UChar32 c) { return valid = c >= 0; });
    return valid;
}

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
             : CutOfBytes(head, byteBudget);
    const std::size_t kept = BackOverSeparators(head, cut);
    name.erase(kept, headSize - kept);
    return true;
}

}  // namespace kestrava::portable
