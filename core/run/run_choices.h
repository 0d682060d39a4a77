// run/ owns what a run does: the user's choices, the plan of a folder, the runs over a folder and
// a tree, what they tell an observer and the report they leave.
//
// What the user chose for one rename run: the one type a front end fills from its controls or its
// flags, and the run carries down to the plan. A tree's run adds what is the tree's own
// (TreeRunChoices).
#pragma once

#include <string>
#include <vector>

#include "naming/naming_choices.h"
#include "tags/tag_source.h"

namespace kestrava {

struct RunChoices {
    NamingChoices naming{};
    // Entry names (raw bytes) to leave alone: reported as left out, never renamed.
    std::vector<std::string> leftOut{};
    // Where the entries' tags come from; the run reads only those the naming asks for
    // (EntriesWorthTags), and none when this is null. Read from the real directory even when the
    // run is over a copy.
    const TagSource* tags = nullptr;
    // How many renames of a folder may be in flight at once: 1 makes them one at a time, 0 leaves
    // it to the file system (FileSystem::CallsWorthKeepingInFlight: several on a share, one on
    // a local disk).
    std::size_t callsInFlight = 0;
};

}  // namespace kestrava
