// Each journal line checks itself: it ends in the CRC-32 of its line number and its text, so that
// a line damaged on disk, or one moved, lost or repeated in the middle of a journal, is known.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrava {

// Appends `text`, a space, its checksum as line `number` (1-based) and a line end to `out`.
void AppendCheckedLine(std::string& out, std::uint64_t number, std::string_view text);

// The text of `line` (without its line end) as line `number`, or nullopt when its checksum is
// missing or does not match.
std::optional<std::string_view> CheckedLineText(std::uint64_t number, std::string_view line);

}  // namespace kestrava
