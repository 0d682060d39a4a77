#include "naming/tag_aware_cleaning.h"

#include <algorithm>

#include "naming/name_cleaning.h"

namespace kestrava {
namespace {

bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// The first position before `end` where `value` stands on its own: no digit right before it
// and none right after it. `end` if there is none.
std::size_t FirstFreeOccurrence(std::string_view name, std::string_view value, std::size_t end) {
    if (value.empty()) {
        return end;
    }
    for (std::size_t at = name.find(value); at < end; at = name.find(value, at + 1)) {
        const std::size_t after = at + value.size();
        const bool digitBefore = at > 0 && IsAsciiDigit(name[at - 1]);
        const bool digitAfter = after < name.size() && IsAsciiDigit(name[after]);
        if (!digitBefore && !digitAfter) {
            return at;
        }
    }
    return end;
}

}  // namespace

KeptStart FindKeptStartBefore(std::string_view name, const EntryTags& tags, std::size_t end) {
    const std::size_t byTitle = FirstFreeOccurrence(name, tags.title, end);
    const std::size_t byArtist = FirstFreeOccurrence(name, tags.artist, end);
    if (byTitle < end && byTitle <= byArtist) {
        return {byTitle, KeptBy::Title};
    }
    if (byArtist < end) {
        return {byArtist, KeptBy::Artist};
    }
    return {end, KeptBy::None};
}

KeptStart FindKeptStart(std::string_view name, const EntryTags& tags) {
    return FindKeptStartBefore(name, tags,
                               std::min(name.find_first_not_of(StripChars), name.size()));
}

KeptBy CleanFileNameKeepingTags(std::string_view name, const EntryTags& tags,
                                const NamingChoices& naming, std::string& result) {
    const KeptStart start = FindKeptStart(name, tags);
    // The kept bytes are all from the stripped run, so none of them can begin a "%20": cleaning
    // from the kept start is the default cleaning with those bytes in front.
    ReplaceEscapedSpaces(name.substr(start.position), naming, result);
    return start.keptBy;
}

}  // namespace kestrava
