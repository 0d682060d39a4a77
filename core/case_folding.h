// How a directory that ignores letter case compares names (FAT, exFAT, NTFS, ext4 and f2fs
// casefold directories), so that an in-memory copy of it can compare names the same way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrava {

// `name` with every upper-case letter made lower case: ASCII, Latin-1, Greek and Cyrillic
// letters (the letters music titles use most); every other byte stays as it is. Two names that
// fold alike name one entry in such a directory.
std::string FoldedCase(std::string_view name);

// `name` with its first ASCII letter in the other case, to ask a directory whether it tells the
// two apart; nullopt when it has no ASCII letter.
std::optional<std::string> WithFirstLetterCaseSwapped(std::string_view name);

}  // namespace kestrava
