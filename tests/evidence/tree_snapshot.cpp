/*
 * Records a directory tree as a sorted map from relative path to kind and content, and compares
 * two such maps. A recursive walk fills the map, writing read failures in as entries rather than
 * stopping. One comparison goes path by path and feeds the readable report; another ignores where
 * an entry lies and asks only whether it survived somewhere. A further function computes the map
 * expected after a move, without touching the disk.
 */
#include "tree_snapshot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>

namespace kestrava::testing {
namespace {

// `relative` is empty for the root itself. Below it the path grows by one name per level, so the
// keys never contain the root.
void Visit(const std::string& root, const std::string& relative, TreeSnapshot& snapshot) {
    std::error_code error;
    // With the error code passed in, a folder that cannot be opened gives an empty range instead
    // of an exception; the code is looked at after the loop.
    for (const auto& entry : std::filesystem::directory_iterator(
             relative.empty() ? root : root + "/" + relative, error)) {
        const std::string name = entry.path().filename().string();
        const std::string path = relative.empty() ? name : relative + "/" + name;
        struct stat info {};
        // lstat reports a link itself, so a link to a folder is recorded as a link and not
        // entered, and a link back up the tree cannot cause endless recursion.
        if (::lstat(entry.path().c_str(), &info) != 0) {
            snapshot[path] = {EntryType::File,
                              std::string("(cannot be read: ") + std::strerror(errno) + ")"};
        } else if (S_ISDIR(info.st_mode)) {
            snapshot[path] = {EntryType::Folder, {}};
            Visit(root, path, snapshot);
        } else if (S_ISLNK(info.st_mode)) {
            std::string target(4096, '\0');
            const ssize_t size = ::readlink(entry.path().c_str(), target.data(), target.size());
            // readlink adds no terminating null and returns the length, so the buffer is cut to
            // it; a failed call leaves an empty target.
            target.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
            snapshot[path] = {EntryType::Symlink, target};
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            snapshot[path] = {
                EntryType::File,
                {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}};
        }
    }
    if (error) {
        // The trailing slash keeps this key apart from the folder's own entry: "a/b/" beside
        // "a/b", and "/" for the root.
        snapshot[relative + "/"] = {EntryType::File,
                                    "(folder cannot be listed: " + error.message() + ")"};
    }
}

std::string Describe(const SnapshotEntry& entry) {
    switch (entry.type) {
        case EntryType::Folder:
            return "folder";
        case EntryType::Symlink:
            return "symlink to '" + entry.content + "'";
        case EntryType::File:
            return "file, " + std::to_string(entry.content.size()) + " bytes";
    }
    return {};
}

// The slash test keeps siblings out: "ab/c" is not below "a", while "a/c" is. A folder is not
// below itself.
bool Below(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

}  // namespace

TreeSnapshot SnapshotTree(const std::string& root) {
    TreeSnapshot snapshot;
    Visit(root, "", snapshot);
    return snapshot;
}

std::vector<std::string> DifferingPaths(const TreeSnapshot& expected, const TreeSnapshot& actual) {
    std::vector<std::string> paths;
    for (const auto& [path, entry] : expected) {
        const auto found = actual.find(path);
        if (found == actual.end() || !(found->second == entry)) {
            paths.push_back(path);
        }
    }
    // Only paths absent from `expected` are added here, so a changed path is not listed twice.
    // Missing and changed paths come first, then the extra ones, each part in path order.
    for (const auto& [path, entry] : actual) {
        if (!expected.contains(path)) {
            paths.push_back(path);
        }
    }
    return paths;
}

std::string DescribeDifferences(const TreeSnapshot& expected, const TreeSnapshot& actual) {
    std::string text;
    for (const std::string& path : DifferingPaths(expected, actual)) {
        const auto wanted = expected.find(path);
        const auto found = actual.find(path);
        // A differing path is in at least one of the maps, so once it is known to be missing from
        // `actual` the entry in `wanted` exists. The last branch has both.
        if (found == actual.end()) {
            text += "  missing: '" + path + "' (" + Describe(wanted->second) + ")\n";
        } else if (wanted == expected.end()) {
            text += "  unexpected: '" + path + "' (" + Describe(found->second) + ")\n";
        } else {
            text += "  changed: '" + path + "' was " + Describe(wanted->second) + ", is " +
                    Describe(found->second) + "\n";
        }
    }
    return text;
}

std::string LostEntries(const TreeSnapshot& expected, const TreeSnapshot& actual) {
    // An entry still at its path is itself; the others are looked for among the entries that
    // are not at their path, so that of several equal empty files the one gone is named.
    std::multiset<std::pair<EntryType, std::string>> moved;
    for (const auto& [path, entry] : actual) {
        const auto wanted = expected.find(path);
        if (wanted == expected.end() || !(wanted->second == entry)) {
            moved.insert({entry.type, entry.content});
        }
    }
    std::string text;
    for (const auto& [path, entry] : expected) {
        const auto found = actual.find(path);
        if (found != actual.end() && found->second == entry) {
            continue;
        }
        const auto elsewhere = moved.find({entry.type, entry.content});
        if (elsewhere == moved.end()) {
            text += "  lost: '" + path + "' (" + Describe(entry) + ")\n";
        } else {
            // Each match is used up, and erasing by iterator removes just one of several equal
            // entries. If "a" and "b" both held "x" and only a new "c" holds it now, "a" is
            // matched with "c" and "b" is reported lost.
            moved.erase(elsewhere);
        }
    }
    return text;
}

// Moving "a" to "z/q" turns "a/b" into "z/q" plus "/b". Folders above `to` are not added, so the
// snapshot must already hold them; if nothing lies at or below `from`, the result equals the
// input.
TreeSnapshot Moved(const TreeSnapshot& snapshot, const std::string& from, const std::string& to) {
    TreeSnapshot moved;
    for (const auto& [path, entry] : snapshot) {
        if (path == from) {
            moved[to] = entry;
        } else if (Below(path, from)) {
            moved[to + path.substr(from.size())] = entry;
        } else {
            moved[path] = entry;
        }
    }
    return moved;
}

}  // namespace kestrava::testing
