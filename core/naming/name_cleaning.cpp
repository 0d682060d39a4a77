#include "naming/name_cleaning.h"

namespace kestrava {

void ReplaceAllOccurrences(std::string_view text, std::string_view pattern,
                           std::string_view replacement, std::string& result) {
    result.clear();
    if (pattern.empty()) {
        result.assign(text);
        return;
    }
    std::size_t rest = 0;
    for (std::size_t found = text.find(pattern, rest); found != std::string_view::npos;
         found = text.find(pattern, rest)) {
        result.append(text.substr(rest, found - rest));
        result.append(replacement);
        rest = found + pattern.size();
    }
    result.append(text.substr(rest));
}

std::string ReplaceAllOccurrences(std::string_view text, std::string_view pattern,
                                  std::string_view replacement) {
    std::string result;
    result.reserve(text.size());
    ReplaceAllOccurrences(text, pattern, replacement, result);
    return result;
}

void ReplaceEscapedSpaces(std::string_view text, const NamingChoices& naming, std::string& result) {
    if (naming.replaceEscapedSpaces) {
        ReplaceAllOccurrences(text, "%20", " ", result);
    } else {
        result.assign(text);
    }
}

void CleanFileName(std::string_view name, const NamingChoices& naming, std::string& result) {
    // One scan for the first byte outside the set gives the same result as deleting matching
    // first characters pass after pass: the run ends at the first byte that is not in the set.
    const std::size_t keep = name.find_first_not_of(StripChars);
    const std::string_view stripped =
        keep == std::string_view::npos ? std::string_view{} : name.substr(keep);
    ReplaceEscapedSpaces(stripped, naming, result);
}

std::string CleanFileName(std::string_view name, const NamingChoices& naming) {
    std::string result;
    CleanFileName(name, naming, result);
    return result;
}

}  // namespace kestrava
