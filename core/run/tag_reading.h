// Reading the tags of many entries at once, on a few threads: nearly all of the time goes to
// opening and parsing each file, and no file's tags depend on another's.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "naming/name_list.h"
#include "tags/tag_source.h"

namespace kestrava {

// The tags of `names[which[i]]` at index i; an entry without readable tags gets empty ones.
// `source.Read` is called from several threads at once, each time for a different name.
std::vector<EntryTags> ReadTagsOf(const TagSource& source, const NameList& names,
                                  std::span<const std::size_t> which);

}  // namespace kestrava
