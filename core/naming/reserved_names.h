// Step 4 of the portable-names rule (portable_names.h states it): the device names Windows
// reserves, whatever follows the first dot.
#pragma once

#include <cstddef>
#include <string_view>

namespace kestrava::portable {

// The length of the reserved device name `name` starts with, as the part before its first dot
// with trailing spaces aside; 0 when it is none.
std::size_t ReservedNameLength(std::string_view name);

}  // namespace kestrava::portable
