// What the user chose for one rename run.
#pragma once

#include <string>
#include <vector>

namespace kestrava {

struct RunOptions {
    // Also turn each "%20" into a space.
    bool replaceEscapedSpaces = false;
    // Entry names (raw bytes) to leave alone: reported as left out, never renamed.
    std::vector<std::string> leftOut;
};

}  // namespace kestrava
