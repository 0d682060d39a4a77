/*
 * Looks up the masks of a file type row, matches names against a mask and ends directory paths
 * with a slash. Matching goes byte by byte and ignores case for ASCII letters only, so '?' takes
 * one byte, not one UTF-8 letter.
 */
#include "file_types.h"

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
        if (m < mask.size() && mask[m] == '*') {
            star = m++;
            resume = n;
        } else if (m < mask.size() && (mask[m] == '?' || AsciiLower(mask[m]) == AsciiLower(name[n]))) {
            ++m;
            ++n;
        } else if (star != std::string_view::npos) {
            // The latest star swallows one more byte and the mask restarts behind it: "*.mp3" on
            // "a.b.mp3" fails at 'b', retries from n = 2, then matches from n = 3.
            m = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') {
        ++m;
    }
    return m == mask.size();
}

}  // namespace

std::span<const std::string_view> MasksOfRow(int row) {
    // A negative row must be caught before the cast, which would turn it into a huge index.
    if (row < 0 || row >= kFileTypeCount) {
        return {};
    }
    return FileTypeMasks[static_cast<std::size_t>(row)];
}

bool MaskAccepts(std::string_view mask, std::string_view name) {
    if (mask.empty()) {
        return false;
    }
    // As on the system these masks come from, "*.*" also accepts names without a dot.
    if (mask == "*.*") {
        return true;
    }
    return WildcardMatch(mask, name);
}

std::string DirectoryPath(std::string_view directory) {
    std::string path(directory);
    if (path.empty() || path.back() != '/') {
        path.push_back('/');
    }
    return path;
}

}  // namespace kestrava
