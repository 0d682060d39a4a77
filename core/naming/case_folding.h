// How a directory that ignores letter case (FAT, exFAT, NTFS, ext4 and f2fs casefold
// directories) compares names, so that an in-memory copy of it can compare names the same way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrava {

// `name` with Unicode's default full case folding (ICU's u_strFoldCase: every letter of every
// script, "ß" as "ss", final sigma as sigma). A name that is not valid UTF-8 has only its ASCII
// letters folded, as file systems that fold case cannot decode it either; every other byte
// stays. Two names that fold alike name one entry in such a directory.
std::string FoldedCase(std::string_view name);

// `name` with its first ASCII letter in the other case, to ask a directory whether it tells the
// two apart; nullopt when it has no ASCII letter.
std::optional<std::string> WithFirstAsciiLetterCaseSwapped(std::string_view name);

// The same for names without an ASCII letter: valid UTF-8 with its first letter that has
// another case of the same length ("Д" for "д") in that case; nullopt when it has none.
std::optional<std::string> WithFirstLetterCaseSwapped(std::string_view name);

}  // namespace kestrava
