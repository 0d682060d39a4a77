// Step 6 of the portable-names rule (portable_names.h states it): how long a name may be, and
// where a longer one is cut.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrava::portable {

inline constexpr std::size_t kLongestName = 255;  // UTF-16 units; bytes for a name not UTF-8

bool IsValidUtf8(std::string_view text);

// Cuts `name` to `byteLimit` bytes and, when `utf8`, to kLongestName UTF-16 units, keeping a
// short extension; the spaces, "-" and dots the cut leaves at its end go. Whether it cut.
bool Shorten(std::string& name, bool directory, bool utf8, std::size_t byteLimit);

}  // namespace kestrava::portable
