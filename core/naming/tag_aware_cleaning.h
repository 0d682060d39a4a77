// The cleaning rule that keeps the digits an entry's own tags say belong to its name.
#pragma once

#include <string>
#include <string_view>

#include "naming/naming_choices.h"
#include "tags/tag_source.h"

namespace kestrava {

// Where the new name of `name` starts: the earliest occurrence of the title or the artist that
// begins inside the run CleanFileName strips, is not preceded by a digit and is not followed by
// one; else the end of that run. A title and an artist found at the same place count as the title.
struct KeptStart {
    std::size_t position;
    KeptBy keptBy;
};
KeptStart FindKeptStart(std::string_view name, const EntryTags& tags);
// The same search over the front of `name` up to `end`: `end` itself when neither tag begins
// before it.
KeptStart FindKeptStartBefore(std::string_view name, const EntryTags& tags, std::size_t end);

// CleanFileName, except that the new name starts where FindKeptStart says. The result always
// ends with CleanFileName's result (the kept bytes are digits and separators, never a "%20").
KeptBy CleanFileNameKeepingTags(std::string_view name, const EntryTags& tags,
                                const NamingChoices& naming, std::string& result);

}  // namespace kestrava
