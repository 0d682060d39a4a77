// Checks the cleaning rule against a second implementation written the other way round (the
// stripping as passes over the 14 characters, the "%20" replacement as a state machine over the
// bytes, the general replacement by comparing the pattern at every position), for both values
// of the flag, and checks which bytes the rule may produce at all.
//
// Input: one control byte, then the name. The control byte also chooses a pattern and a
// replacement for ReplaceAllOccurrences, taken from the end of the name.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "naming/name_cleaning.h"

namespace {

void Require(bool holds, const char* what, std::string_view input, std::string_view got,
             std::string_view expected) {
    if (holds) {
        return;
    }
    auto hex = [](std::string_view bytes) {
        for (const unsigned char c : bytes) {
            std::fprintf(stderr, "%02x", c);
        }
        std::fprintf(stderr, "\n");
    };
    std::fprintf(stderr, "broken: %s\ninput:    ", what);
    hex(input);
    std::fprintf(stderr, "got:      ");
    hex(got);
    std::fprintf(stderr, "expected: ");
    hex(expected);
    std::abort();
}

// The strip as first described: as many passes as the name has characters; each pass walks the
// set in its order and deletes the first character whenever it equals the one looked at.
std::string StripByPasses(std::string_view name) {
    static constexpr std::array<char, 14> kClutter = {'1', '2', '3', '4', '5', '6', '7',
                                                      '8', '9', '0', ' ', '#', '_', '-'};
    std::size_t first = 0;
    for (std::size_t pass = 0; pass < name.size() && first < name.size(); ++pass) {
        for (const char clutter : kClutter) {
            if (first < name.size() && name[first] == clutter) {
                ++first;
            }
        }
    }
    return std::string(name.substr(first));
}

// A three-state machine over the bytes: how much of "%20" has been seen so far (0, 1 or 2).
std::string ReplaceEscapedSpacesByStates(std::string_view text) {
    static constexpr std::string_view kEscape = "%20";
    std::string result;
    std::size_t seen = 0;
    for (const char c : text) {
        if (c == kEscape[seen]) {
            if (++seen == kEscape.size()) {
                result += ' ';
                seen = 0;
            }
            continue;
        }
        result.append(kEscape.substr(0, seen));
        // A mismatch that is itself a '%' starts a new escape.
        seen = c == '%' ? 1 : 0;
        if (seen == 0) {
            result += c;
        }
    }
    result.append(kEscape.substr(0, seen));
    return result;
}

// Compares the pattern at every position; a match emits the replacement and jumps past it.
std::string ReplaceByScanning(std::string_view text, std::string_view pattern,
                              std::string_view replacement) {
    if (pattern.empty()) {
        return std::string(text);
    }
    std::string result;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text.size() - at >= pattern.size() && text.compare(at, pattern.size(), pattern) == 0) {
            result += replacement;
            at += pattern.size();
        } else {
            result += text[at++];
        }
    }
    return result;
}

std::size_t Count(std::string_view text, unsigned char byte) {
    std::size_t count = 0;
    for (const unsigned char c : text) {
        count += c == byte ? 1 : 0;
    }
    return count;
}

std::size_t CountEscapedSpaces(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = text.find("%20"); at != std::string_view::npos;
         at = text.find("%20", at + 3)) {
        ++count;
    }
    return count;
}

void CheckClean(std::string_view name, bool replaceEscapedSpaces) {
    const std::string got =
        kestrava::CleanFileName(name, {.replaceEscapedSpaces = replaceEscapedSpaces});
    std::string expected = StripByPasses(name);
    if (replaceEscapedSpaces) {
        expected = ReplaceEscapedSpacesByStates(expected);
    }
    Require(got == expected, "CleanFileName differs from the reference", name, got, expected);

    if (!replaceEscapedSpaces) {
        Require(name.ends_with(got), "without the flag the result is a suffix of the name", name,
                got, expected);
        Require(got.empty() || kestrava::StripChars.find(got.front()) == std::string_view::npos,
                "the result starts with clutter", name, got, expected);
        return;
    }
    // Only the spaces of replaced "%20" may be new; every other byte came from the name.
    const std::size_t newSpaces = CountEscapedSpaces(name);
    for (int byte = 0; byte < 256; ++byte) {
        const std::size_t allowed =
            Count(name, static_cast<unsigned char>(byte)) + (byte == ' ' ? newSpaces : 0);
        Require(Count(got, static_cast<unsigned char>(byte)) <= allowed,
                "a byte appeared that the name did not hold", name, got, expected);
    }
    Require(got.find("%20") == std::string::npos, "a \"%20\" survived the replacement", name, got,
            expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t control = data[0];
    const std::string_view name(reinterpret_cast<const char*>(data + 1), size - 1);
    CheckClean(name, false);
    CheckClean(name, true);

    // Pattern and replacement of up to 7 bytes each, from the end of the name.
    const std::size_t patternSize = std::min<std::size_t>(control & 7, name.size());
    const std::size_t replacementSize =
        std::min<std::size_t>((control >> 3) & 7, name.size() - patternSize);
    const std::string_view pattern = name.substr(name.size() - patternSize);
    const std::string_view replacement =
        name.substr(name.size() - patternSize - replacementSize, replacementSize);
    const std::string_view text = name.substr(0, name.size() - patternSize - replacementSize);
    const std::string got = kestrava::ReplaceAllOccurrences(text, pattern, replacement);
    const std::string expected = ReplaceByScanning(text, pattern, replacement);
    Require(got == expected, "ReplaceAllOccurrences differs from the reference", text, got,
            expected);
    return 0;
}
