// Who holds the name an entry could not take: both front ends say it next to the refusal.
#pragma once

#include <string_view>
#include <vector>

#include "run/run_report.h"

namespace kestrava {

// Parallel to `report`: for an entry refused because its new name is taken (TargetExists), the
// name of the entry of the run that takes it; empty when an entry already there bears it, and
// for every other entry. A name wanted twice goes to the entry the run met first. When the run
// made names portable, names that clash on FAT are one name. The views point into `report`.
std::vector<std::string_view> FindNameHolders(const RunReport& report);

}  // namespace kestrava
