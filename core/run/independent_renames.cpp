/*
 * Counts how many renames bear each clash key, then marks those that share neither of their keys
 * with another.
 */
#include "run/independent_renames.h"

#include <string>
#include <unordered_map>

#include "naming/portable_names.h"

namespace kestrava {

std::vector<bool> IndependentRenames(std::span<const PlannedRename> renames) {
    std::vector<std::string> oldKeys;
    std::vector<std::string> newKeys;
    oldKeys.reserve(renames.size());
    newKeys.reserve(renames.size());
    // How many renames bear each key, as an old or a new name (once when both).
    std::unordered_map<std::string, std::size_t> bearers;
    bearers.reserve(renames.size() * 2);
    for (const PlannedRename& rename : renames) {
        oldKeys.push_back(PortableClashKey(rename.from));
        newKeys.push_back(PortableClashKey(rename.to));
        ++bearers[oldKeys.back()];
        // A change of letter case alone gives one key twice; counting both would make the rename
        // clash with itself.
        if (newKeys.back() != oldKeys.back()) {
            ++bearers[newKeys.back()];
        }
    }
    std::vector<bool> independent(renames.size());
    for (std::size_t i = 0; i < renames.size(); ++i) {
        // With "a" to "b" and "b" to "c", "b" counts 2, so neither is independent.
        independent[i] = bearers[oldKeys[i]] == 1 && bearers[newKeys[i]] == 1;
    }
    return independent;
}

}  // namespace kestrava
