// The rule that turns a found entry name into its new name.
//
// Names are raw bytes as the file system holds them: they need not be valid UTF-8, and every
// comparison here is an exact byte comparison (no case folding, no locale).
#pragma once

#include <string>
#include <string_view>

#include "naming/naming_choices.h"

namespace kestrava {

// The 14 characters removed from the front of a name: digits 1-9, 0, space, '#', '_', '-'.
inline constexpr std::string_view StripChars{"1234567890 #_-", 14};

// Replaces every non-overlapping occurrence of `pattern`, left to right; the text a replacement
// produced is never searched again. An empty pattern replaces nothing.
std::string ReplaceAllOccurrences(std::string_view text, std::string_view pattern,
                                  std::string_view replacement);
// The same into `result`, whose buffer is reused: no allocation per name in a long run.
void ReplaceAllOccurrences(std::string_view text, std::string_view pattern,
                           std::string_view replacement, std::string& result);

// Removes the leading run of StripChars; then, with `naming.replaceEscapedSpaces`, turns each
// "%20" of what is left into a space. Stripping comes first, so a space that the replacement puts
// at the front stays there.
std::string CleanFileName(std::string_view name, const NamingChoices& naming);
void CleanFileName(std::string_view name, const NamingChoices& naming, std::string& result);

// With `naming.replaceEscapedSpaces`, `text` with each "%20" turned into a space, else `text`
// itself; into `result`, whose buffer is reused.
void ReplaceEscapedSpaces(std::string_view text, const NamingChoices& naming, std::string& result);

}  // namespace kestrava
