// Checks the tag-aware cleaning against a search written the plain way (every position of the
// stripped run, every tag), and that its result is always the default rule's result with kept
// bytes in front, for both values of the "%20" flag.
//
// Input: a control byte, then the name, the title and the artist separated by 0xFF 0x00 (a pair
// no UTF-8 text holds). The control byte's lowest bit is the "%20" flag.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "naming/name_cleaning.h"
#include "naming/tag_aware_cleaning.h"

namespace {

void Require(bool holds, const char* what, std::string_view name, std::string_view got) {
    if (holds) {
        return;
    }
    std::fprintf(stderr, "broken: %s\nname: ", what);
    for (const unsigned char c : name) {
        std::fprintf(stderr, "%02x", c);
    }
    std::fprintf(stderr, "\ngot:  ");
    for (const unsigned char c : got) {
        std::fprintf(stderr, "%02x", c);
    }
    std::fprintf(stderr, "\n");
    std::abort();
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether `value` stands on its own at `at`: present there, no digit on either side.
bool FreeAt(std::string_view name, std::string_view value, std::size_t at) {
    if (value.empty() || name.substr(at, value.size()) != value) {
        return false;
    }
    const std::size_t after = at + value.size();
    return (at == 0 || !IsDigit(name[at - 1])) && (after >= name.size() || !IsDigit(name[after]));
}

std::string_view NextPart(std::string_view& rest) {
    const std::size_t separator = rest.find(std::string_view("\xFF\x00", 2));
    const std::string_view part = rest.substr(0, separator);
    rest = separator == std::string_view::npos ? std::string_view{} : rest.substr(separator + 2);
    return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool replaceEscapedSpaces = (data[0] & 1) != 0;
    const kestrava::NamingChoices naming{.replaceEscapedSpaces = replaceEscapedSpaces};
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string_view name = NextPart(rest);
    const kestrava::EntryTags tags{std::string(NextPart(rest)), std::string(NextPart(rest))};

    std::size_t start = 0;
    while (start < name.size() &&
           kestrava::StripChars.find(name[start]) != std::string_view::npos) {
        ++start;
    }
    kestrava::KeptBy expectedBy = kestrava::KeptBy::None;
    for (std::size_t at = 0; at < start; ++at) {
        if (FreeAt(name, tags.title, at) || FreeAt(name, tags.artist, at)) {
            expectedBy =
                FreeAt(name, tags.title, at) ? kestrava::KeptBy::Title : kestrava::KeptBy::Artist;
            start = at;
            break;
        }
    }

    std::string got;
    const kestrava::KeptBy keptBy = kestrava::CleanFileNameKeepingTags(name, tags, naming, got);
    const std::string byDefault = kestrava::CleanFileName(name, naming);
    Require(keptBy == expectedBy, "a different tag kept the digits", name, got);
    Require(got.ends_with(byDefault), "the result does not end with the default one", name, got);
    Require((keptBy == kestrava::KeptBy::None) == (got == byDefault),
            "kept digits without saying so, or said so and kept none", name, got);
    const std::string_view kept = name.substr(start);
    const std::string expected = replaceEscapedSpaces
                                     ? kestrava::ReplaceAllOccurrences(kept, "%20", " ")
                                     : std::string(kept);
    Require(got == expected, "the new name does not start where the search says", name, got);
    return 0;
}
