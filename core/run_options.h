// What the user chose for one rename run.
#pragma once

#include <string>
#include <vector>

#include "tag_source.h"

namespace kestrava {

struct RunOptions {
    // Also turn each "%20" into a space.
    bool replaceEscapedSpaces = false;
    // Entry names (raw bytes) to leave alone: reported as left out, never renamed.
    std::vector<std::string> leftOut;
    // When set, the digits an entry's own title or artist tag begins with are kept (see
    // CleanFileNameKeepingTags). Read from the real directory even when the run is over a copy.
    const TagSource* tags = nullptr;
    // Take only each folder's track numbers away (NumberAlbum) instead of the whole leading run.
    // Tags, when `tags` is set, are read only for the names the numbering is in doubt about.
    bool album = false;
};

}  // namespace kestrava
