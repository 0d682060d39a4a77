// Which renames of a folder's plan can be made alongside others, in any order, with the outcome
// the plan's own order gives.
#pragma once

#include <span>
#include <vector>

#include "run/run_observer.h"

namespace kestrava {

// For each rename, whether neither its old nor its new name is the old or the new name of
// another rename of `renames`. Names are compared as loosely as any file system compares them
// (PortableClashKey: letter case, composed or not, trailing dots and spaces), so that a rename
// is never taken for independent where the folder may take two names for one.
std::vector<bool> IndependentRenames(std::span<const PlannedRename> renames);

}  // namespace kestrava
