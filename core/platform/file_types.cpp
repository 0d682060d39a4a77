/*
 * Tests entry names against search masks and supplies the masks of each file type. A Mask sorts
 * its pattern once into one of four kinds, and Accepts then runs the cheapest comparison that kind
 * allows: a constant answer, a check of the name's end, or the full wildcard match.
 */
#include "platform/file_types.h"

namespace kestrava {
namespace {

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Greedy wildcard match with single-star backtracking: linear for masks like "*.mp3".
bool WildcardMatch(std::string_view mask, std::string_view name) {
    std::size_t m = 0;
    std::size_t n = 0;
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    while (n < name.size()) {
        // Tried before the literal comparison, so that a '*' in the mask is a wildcard even where
        // the name holds a '*' too.
        if (m < mask.size() && mask[m] == '*') {
            star = m++;
            resume = n;
        } else if (m < mask.size() &&
                   (mask[m] == '?' || AsciiLower(mask[m]) == AsciiLower(name[n]))) {
            ++m;
            ++n;
        } else if (star != std::string_view::npos) {
            // Let the last star take one more byte and retry: with "a*bc" on "abbc", the star
            // first takes nothing, 'c' fails against the second 'b', then the star takes the first
            // 'b' and the rest fits.
            m = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over match an empty run, so "a*" accepts "a".
    while (m < mask.size() && mask[m] == '*') {
        ++m;
    }
    return m == mask.size();
}

// "*" followed by a literal ("*.mp3"): a comparison of the name's last bytes, no backtracking.
bool EndsWithIgnoringAsciiCase(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) {
        return false;
    }
    const std::string_view tail = name.substr(name.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (AsciiLower(tail[i]) != AsciiLower(suffix[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::span<const std::string_view> MasksOf(FileType type) {
    // The enum value is the row index, so FileTypeMasks must keep the order of FileType.
    return FileTypeMasks[static_cast<std::size_t>(type)];
}

Mask::Mask(std::string_view pattern) {
    if (pattern.empty()) {
        kind_ = Kind::Nothing;
    } else if (pattern == "*.*" || pattern == "*") {
        // As on the system these masks come from, "*.*" also accepts names without a dot.
        kind_ = Kind::Everything;
    } else if (pattern.front() == '*' && pattern.find_first_of("*?", 1) == std::string_view::npos) {
        kind_ = Kind::Suffix;
        pattern_ = pattern.substr(1);
    } else {
        kind_ = Kind::Wildcard;
        pattern_ = pattern;
    }
}

bool Mask::Accepts(std::string_view name) const {
    switch (kind_) {
        case Kind::Nothing:
            return false;
        case Kind::Everything:
            return true;
        case Kind::Suffix:
            return EndsWithIgnoringAsciiCase(name, pattern_);
        case Kind::Wildcard:
            return WildcardMatch(pattern_, name);
    }
    return false;
}

bool MaskAccepts(std::string_view mask, std::string_view name) {
    return Mask(mask).Accepts(name);
}

std::string DirectoryPath(std::string_view directory) {
    std::string path(directory);
    // An empty path becomes "/", the root.
    if (path.empty() || path.back() != '/') {
        path.push_back('/');
    }
    return path;
}

}  // namespace kestrava
