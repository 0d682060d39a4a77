// What a tree holds, to check that a run and its undo put it back exactly: every path below
// the root with its kind and its content (a file's bytes, a symlink's target).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace kestrava::testing {

enum class EntryType { File, Folder, Symlink };

struct SnapshotEntry {
    EntryType type;
    std::string content;  // a file's bytes, a symlink's target; empty for a folder

    bool operator==(const SnapshotEntry&) const = default;
};

// Paths relative to the root, names joined by '/'.
using TreeSnapshot = std::map<std::string, SnapshotEntry>;

// Every entry below `root` (symlinks not followed). An entry that cannot be read is recorded as
// a file whose content says so, so that it shows in a comparison.
TreeSnapshot SnapshotTree(const std::string& root);

// The paths where `expected` and `actual` differ: missing, extra, or of another kind or content.
std::vector<std::string> DifferingPaths(const TreeSnapshot& expected, const TreeSnapshot& actual);

// One line per differing path ("missing: a/b (file, 3 bytes)"); empty when they agree.
std::string DescribeDifferences(const TreeSnapshot& expected, const TreeSnapshot& actual);

// The entries of `expected` that `actual` holds under no path at all, kind and content
// compared (renames move entries, they never make one vanish), one a line; empty when none.
std::string LostEntries(const TreeSnapshot& expected, const TreeSnapshot& actual);

// `snapshot` with the entry at `from` and everything below it moved to `to`.
TreeSnapshot Moved(const TreeSnapshot& snapshot, const std::string& from, const std::string& to);

}  // namespace kestrava::testing
