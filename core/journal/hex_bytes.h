// Names are raw bytes; in a text file (the journal) or in JSON they travel as hexadecimal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrava {

// The exact bytes as lowercase hexadecimal, two digits a byte, and back (nullopt when `hex` has
// an odd length or a character that is not a hex digit).
std::string ToHex(std::string_view bytes);
std::optional<std::string> FromHex(std::string_view hex);

}  // namespace kestrava
