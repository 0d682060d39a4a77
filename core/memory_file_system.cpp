/*
 * Keeps one directory as a sorted map from name to file identity and answers file system calls
 * from it, with errno values as results. CopyDirectory or the Add calls fill the map; renames,
 * links and unlinks then change only the map, never the source. Handles and paths are ignored,
 * since there is just one directory.
 */
#include "memory_file_system.h"

#include <cerrno>

#include "directory_search.h"

namespace kestrava {

namespace {
constexpr int kHandle = 3;
}

// Each call takes a fresh inode number, so adding a name twice replaces its identity.
void MemoryFileSystem::AddEntry(std::string name, bool isDirectory) {
    entries_[std::move(name)] = FileIdentity{0, nextInode_++, isDirectory};
}

// Entries already held stay unless the source has the same name. When listing fails midway, those
// copied so far remain.
int MemoryFileSystem::CopyDirectory(FileSystem& source, const std::string& path) {
    int handle = -1;
    if (const int error = source.OpenDirectory(path, handle); error != 0) {
        return error;
    }
    std::string name;
    const int error = source.ListEntries(handle, [&](std::string_view entry) {
        if (IsDotOrDotDot(entry)) {
            return;
        }
        // Stat needs a terminated string, which a string_view does not promise.
        name.assign(entry);
        FileIdentity identity;
        if (source.Stat(handle, name.c_str(), identity) != 0) {
            // An entry that vanished since the listing is kept as a plain file of its own, so
            // that two such entries never look like one file.
            identity = FileIdentity{0, nextInode_++, false};
        }
        entries_[name] = identity;
    });
    source.CloseDirectory(handle);
    return error;
}

int MemoryFileSystem::OpenDirectory(const std::string&, int& handle) {
    handle = kHandle;
    return 0;
}

void MemoryFileSystem::CloseDirectory(int) {}

int MemoryFileSystem::ListEntries(int, const EntryVisitor& visit) {
    visit(".");
    visit("..");
    // `visit` must not erase the entry it is given: the loop still stands on it.
    for (const auto& entry : entries_) {
        visit(entry.first);
    }
    return 0;
}

int MemoryFileSystem::RenameNoReplace(int, const char* from, const char* to) {
    const auto source = entries_.find(from);
    if (source == entries_.end()) {
        return ENOENT;
    }
    // Renaming a name to itself also ends here, with EEXIST.
    if (entries_.count(to) != 0) {
        return EEXIST;
    }
    const FileIdentity identity = source->second;
    entries_.erase(source);
    entries_[to] = identity;
    return 0;
}

int MemoryFileSystem::Link(int, const char* from, const char* to) {
    const auto source = entries_.find(from);
    if (source == entries_.end()) {
        return ENOENT;
    }
    if (source->second.is_directory) {
        return EPERM;
    }
    if (entries_.count(to) != 0) {
        return EEXIST;
    }
    // Both names now share one identity, as hard links do.
    entries_[to] = source->second;
    return 0;
}

int MemoryFileSystem::Unlink(int, const char* name) {
    const auto entry = entries_.find(name);
    if (entry == entries_.end()) {
        return ENOENT;
    }
    if (entry->second.is_directory) {
        return EISDIR;
    }
    entries_.erase(entry);
    return 0;
}

int MemoryFileSystem::RenameReplacing(int, const char* from, const char* to) {
    const auto source = entries_.find(from);
    if (source == entries_.end()) {
        return ENOENT;
    }
    // Copied before the erase invalidates `source`; with `from` equal to `to`, the entry is simply
    // put back.
    const FileIdentity identity = source->second;
    entries_.erase(source);
    entries_[to] = identity;
    return 0;
}

int MemoryFileSystem::Stat(int, const char* name, FileIdentity& identity) {
    const auto entry = entries_.find(name);
    if (entry == entries_.end()) {
        return ENOENT;
    }
    identity = entry->second;
    return 0;
}

}  // namespace kestrava
