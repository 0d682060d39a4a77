/*
 * Keeps one directory as a map from names to identities and answers file-system calls from it with
 * errno values. A copy is filled in a fixed order: the source is opened, its names are listed and
 * stored with their identities, and last the source is asked how it treats case, changes and
 * folder renames. Names are looked up through Lookup, which under case folding goes by way of a
 * second index from folded names to borne ones. Insert and Erase keep that index in step with the
 * map, so entries must not be added or removed past them.
 */
#include "platform/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "naming/case_folding.h"
#include "platform/directory_search.h"

namespace kestrava {

namespace {
// The calls here ignore the handle they are given, since there is only one directory.
constexpr int kHandle = 3;
}

void MemoryFileSystem::AddEntry(std::string name, bool isDirectory) {
    FileIdentity identity;
    identity.inode = nextInode_++;
    identity.is_directory = isDirectory;
    // An entry already found under the name goes first, with its own spelling: while folding,
    // adding "a" where "A" exists leaves only "a", with a new inode.
    if (const auto existing = Lookup(name); existing != entries_.end()) {
        Erase(existing);
    }
    Insert(name, identity);
}

void MemoryFileSystem::AddMountPoint(std::string name) {
    AddEntry(name, true);
    Find(name)->mount_root = true;
}

void MemoryFileSystem::FoldCase() {
    foldsCase_ = true;
    byFoldedName_.clear();
    for (const auto& entry : entries_) {
        // With two names that fold alike, emplace would keep the first, and the second would stay
        // in the map where Lookup cannot reach it.
        byFoldedName_.emplace(FoldedCase(entry.first), entry.first);
    }
}

MemoryFileSystem::Entries::const_iterator MemoryFileSystem::Lookup(const std::string& name) const {
    if (!foldsCase_) {
        return entries_.find(name);
    }
    // While folding, "README" finds an entry stored as "Readme" in two steps: folded name to borne
    // name, then borne name to entry.
    const auto folded = byFoldedName_.find(FoldedCase(name));
    return folded == byFoldedName_.end() ? entries_.end() : entries_.find(folded->second);
}

FileIdentity* MemoryFileSystem::Find(const std::string& name) {
    const auto entry = Lookup(name);
    // Lookup yields a const iterator; the second search, by the borne name, gives access that can
    // modify the entry.
    return entry == entries_.end() ? nullptr : &entries_.find(entry->first)->second;
}

void MemoryFileSystem::Insert(const std::string& name, const FileIdentity& identity) {
    entries_[name] = identity;
    if (foldsCase_) {
        byFoldedName_[FoldedCase(name)] = name;
    }
}

void MemoryFileSystem::Erase(Entries::const_iterator entry) {
    if (foldsCase_) {
        // The index entry goes first, because its key is made from the name that erasing the map
        // entry destroys.
        byFoldedName_.erase(FoldedCase(entry->first));
    }
    entries_.erase(entry);
}

void MemoryFileSystem::Move(Entries::const_iterator from, const std::string& to) {
    const FileIdentity identity = from->second;
    // The source is erased before `to` is looked up. While folding, a rename from "a" to "A" would
    // otherwise find the source itself as the entry to replace and erase it twice. The identity is
    // copied above because this ends the iterator.
    Erase(from);
    if (const auto replaced = Lookup(to); replaced != entries_.end()) {
        Erase(replaced);
    }
    Insert(to, identity);
}

bool MemoryFileSystem::IgnoresCase(FileSystem& source, int handle) const {
    // Inode numbers cannot tell: FAT and exFAT over FUSE give each spelling looked up its own.
    // An ASCII letter first, which every such directory folds; another letter only where no
    // name has one.
    for (const auto swap : {WithFirstAsciiLetterCaseSwapped, WithFirstLetterCaseSwapped}) {
        for (const auto& entry : entries_) {
            if (const std::optional<std::string> other = swap(entry.first)) {
                FileIdentity found;
                // The first name that can be swapped decides alone. With "Readme" held, "readme"
                // is tried: if it is listed too, the directory tells case apart and no stat is
                // made; if not, a stat that succeeds means case is ignored, and one that fails for
                // whatever reason means it is not.
                return entries_.count(*other) == 0 &&
                       source.Stat(handle, other->c_str(), found) == 0;
            }
        }
    }
    return false;  // without any letter no two names can differ only in case
}

int MemoryFileSystem::CopyDirectory(FileSystem& source, const std::string& path) {
    int handle = -1;
    if (const int error = source.OpenDirectory(path, handle); error != 0) {
        return error;
    }
    const int error = CopyOpenDirectory(source, handle);
    source.CloseDirectory(handle);
    return error;
}

int MemoryFileSystem::CopyOpenDirectory(FileSystem& source, int handle) {
    // Names are gathered before any is stored, so a read that fails halfway leaves this directory
    // as it was.
    NameList listing;
    const int error = source.ListEntries(handle, [&](std::string_view entry) {
        if (!IsDotOrDotDot(entry)) {
            listing.Add(entry);
        }
    });
    if (error == 0) {
        CopyListedDirectory(source, handle, listing);
    }
    return error;
}

void MemoryFileSystem::CopyListedDirectory(FileSystem& source, int handle,
                                           const NameList& listing) {
    // The empty function tests false below, so every listed entry is read from the source.
    CopyListedDirectory(source, handle, listing, {});
}

void MemoryFileSystem::CopyListedDirectory(FileSystem& source, int handle, const NameList& listing,
                                           const std::function<bool(std::string_view)>& read) {
    FileIdentity identity;
    for (std::size_t i = 0; i < listing.size(); ++i) {
        // `read` is asked first, so that a no spares the stat.
        if ((read && !read(listing[i])) || source.Stat(handle, listing.c_str(i), identity) != 0) {
            // An entry that vanished since the listing is kept as a plain file of its own, so
            // that two such entries never look like one file.
            identity = FileIdentity{};
            identity.inode = nextInode_++;
        }
        Insert(std::string(listing[i]), identity);
    }
    // A spelling the listing does not hold that can still be looked up shows a directory that
    // ignores case: one more stat per copy.
    const bool ignoresCase = IgnoresCase(source, handle);
    // Set only after the names are stored; Insert does not look at it anyway, so even a read-only
    // folder can be copied.
    refusal_ = source.WriteAccess(handle);
    folderRenamesUncertain_ = source.MayRefuseFolderRenames(handle);
    if (ignoresCase) {
        FoldCase();
    }
}

int MemoryFileSystem::Changeable(const char* name, Entries::const_iterator& entry) const {
    // The refusal comes before the lookup, so a missing name in a read-only copy gives EROFS, not
    // ENOENT. `entry` is then left unset and must not be used.
    if (refusal_ != 0) {
        return refusal_;
    }
    entry = Lookup(name);
    return entry == entries_.end() ? ENOENT : 0;
}

int MemoryFileSystem::OpenDirectory(const std::string&, int& handle) {
    handle = kHandle;
    return 0;
}

void MemoryFileSystem::CloseDirectory(int) {}

int MemoryFileSystem::ListEntries(int, const EntryVisitor& visit) {
    // Both dot names are reported as in a real directory, so visitors must skip them. A visitor
    // must not remove the entry it is shown, as the loop still stands on it.
    visit(".");
    visit("..");
    for (const auto& entry : entries_) {
        visit(entry.first);
    }
    return 0;
}

int MemoryFileSystem::RenameNoReplace(int, const char* from, const char* to) {
    Entries::const_iterator source;
    if (const int error = Changeable(from, source); error != 0) {
        return error;
    }
    if (source->second.mount_root) {
        return EBUSY;
    }
    // While folding, a change of case alone finds the source here and gets EEXIST; RenameReplacing
    // carries it out.
    if (Lookup(to) != entries_.end()) {
        return EEXIST;
    }
    Move(source, to);
    return 0;
}

int MemoryFileSystem::Link(int, const char* from, const char* to) {
    Entries::const_iterator source;
    if (const int error = Changeable(from, source); error != 0) {
        return error;
    }
    // RenameWithoutReplacing takes EPERM as hard links being refused and goes on to its
    // placeholder.
    if (source->second.is_directory) {
        return EPERM;
    }
    if (Lookup(to) != entries_.end()) {
        return EEXIST;
    }
    // The second name gets a copy of the identity, inode included, which is what makes both names
    // one file to LinkCount.
    Insert(to, source->second);
    return 0;
}

int MemoryFileSystem::LinkCount(int, const char* name, std::uint64_t& links) {
    const auto entry = Lookup(name);
    if (entry == entries_.end()) {
        return ENOENT;
    }
    // The entry counts itself: a file linked once more gives 2, and 1 again after either name is
    // unlinked.
    links = static_cast<std::uint64_t>(std::count_if(
        entries_.begin(), entries_.end(),
        [&](const Entries::value_type& other) { return other.second == entry->second; }));
    return 0;
}

int MemoryFileSystem::Unlink(int, const char* name) {
    Entries::const_iterator entry;
    if (const int error = Changeable(name, entry); error != 0) {
        return error;
    }
    if (entry->second.is_directory) {
        return EISDIR;
    }
    Erase(entry);
    return 0;
}

int MemoryFileSystem::RenameReplacing(int, const char* from, const char* to) {
    Entries::const_iterator source;
    if (const int error = Changeable(from, source); error != 0) {
        return error;
    }
    if (source->second.mount_root) {
        return EBUSY;
    }
    Move(source, to);
    return 0;
}

int MemoryFileSystem::Stat(int, const char* name, FileIdentity& identity) {
    const auto entry = Lookup(name);
    if (entry == entries_.end()) {
        return ENOENT;
    }
    identity = entry->second;
    return 0;
}

int MemoryFileSystem::CreateExclusive(int, const char* name, bool directory) {
    // Changeable does not fit here, since it answers ENOENT for the free name this call needs.
    if (refusal_ != 0) {
        return refusal_;
    }
    if (Lookup(name) != entries_.end()) {
        return EEXIST;
    }
    AddEntry(name, directory);
    return 0;
}

int MemoryFileSystem::RemoveDirectory(int, const char* name) {
    Entries::const_iterator entry;
    if (const int error = Changeable(name, entry); error != 0) {
        return error;
    }
    if (!entry->second.is_directory) {
        return ENOTDIR;
    }
    // Folders here hold no contents, so there is no ENOTEMPTY case.
    Erase(entry);
    return 0;
}

bool MemoryFileSystem::MayRefuseFolderRenames(int) {
    return folderRenamesUncertain_;
}

bool MemoryFileSystem::RenameUncertain(int, const char* name) {
    if (!folderRenamesUncertain_) {
        return false;
    }
    // Looked up as the directory stands now: after a rename, ask with the new name, as the old one
    // gives false.
    const FileIdentity* renamed = Find(name);
    return renamed != nullptr && renamed->is_directory;
}

}  // namespace kestrava
