// One directory held in memory, with the same calls as the real file system: a preview runs the
// real run over a copy of a directory's names, and tests start from it to force faults.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <unordered_map>

#include "naming/name_list.h"
#include "platform/file_system.h"

namespace kestrava {

class MemoryFileSystem : public FileSystem {
public:
    MemoryFileSystem() = default;

    // A copy of the names in the directory at `path` (directories marked as such), compared as
    // that directory compares them (see FoldCase), refusing changes as it would (see
    // RefuseChanges), and, where its file system may refuse to rename folders, renaming them
    // with that said (RenameUncertain); 0, or errno and nothing copied.
    int CopyDirectory(FileSystem& source, const std::string& path);
    // The same from the directory open as `handle` in `source`, which stays open.
    int CopyOpenDirectory(FileSystem& source, int handle);
    // The same from the names `listing` (no "." or "..") of the directory open as `handle` in
    // `source`, read already: the directory is not read again.
    void CopyListedDirectory(FileSystem& source, int handle, const NameList& listing);
    // The same, where only the entries `read` says yes to are read from the source (each a round
    // trip on a share); the others are held as plain files of their own, which is all a plan
    // needs of the names it does not rename: that they are taken.
    void CopyListedDirectory(FileSystem& source, int handle, const NameList& listing,
                             const std::function<bool(std::string_view)>& read);

    // From now on names that differ only in letter case (FoldedCase) name one entry, as in a
    // directory on FAT, exFAT or NTFS. Two entries that would then share a name must not exist.
    void FoldCase();
    bool foldsCase() const { return foldsCase_; }

    // From now on every call that would change the directory fails with `error` (EROFS, EACCES),
    // as in a copy of a directory this process may not change; 0 allows changes again.
    void RefuseChanges(int error) { refusal_ = error; }

    void AddFile(std::string name) { AddEntry(std::move(name), false); }
    void AddDirectory(std::string name) { AddEntry(std::move(name), true); }
    // A folder on which another file system is mounted: renaming it fails with EBUSY.
    void AddMountPoint(std::string name);
    bool Contains(const std::string& name) const { return Lookup(name) != entries_.end(); }
    // Entries by the names they bear, with the case they were given.
    const std::map<std::string, FileIdentity>& entries() const { return entries_; }

    int OpenDirectory(const std::string& path, int& handle) override;
    void CloseDirectory(int handle) override;
    int ListEntries(int handle, const EntryVisitor& visit) override;
    int RenameNoReplace(int handle, const char* from, const char* to) override;
    int Link(int handle, const char* from, const char* to) override;
    int LinkCount(int handle, const char* name, std::uint64_t& links) override;
    int Unlink(int handle, const char* name) override;
    int RenameReplacing(int handle, const char* from, const char* to) override;
    int Stat(int handle, const char* name, FileIdentity& identity) override;
    int CreateExclusive(int handle, const char* name, bool directory) override;
    int RemoveDirectory(int handle, const char* name) override;
    bool MayRefuseFolderRenames(int handle) override;
    bool RenameUncertain(int handle, const char* name) override;

protected:
    // The entry `name` refers to, as this directory compares names; nullptr when none.
    FileIdentity* Find(const std::string& name);

private:
    using Entries = std::map<std::string, FileIdentity>;

    void AddEntry(std::string name, bool isDirectory);
    Entries::const_iterator Lookup(const std::string& name) const;
    // The entry `name` refers to, for a change: 0, or the folder's refusal of changes, or ENOENT.
    int Changeable(const char* name, Entries::const_iterator& entry) const;
    void Insert(const std::string& name, const FileIdentity& identity);
    void Erase(Entries::const_iterator entry);
    // Moves an entry to the name `to`, which is free or is the entry to be replaced.
    void Move(Entries::const_iterator from, const std::string& to);
    // Whether the listed directory, whose names this holds, finds a name it does not list: the
    // first name with a letter, its first letter in the other case.
    bool IgnoresCase(FileSystem& source, int handle) const;

    Entries entries_;
    // Only while folding case: the folded name of each entry, to the name it bears.
    std::unordered_map<std::string, std::string> byFoldedName_;
    bool foldsCase_ = false;
    int refusal_ = 0;
    // A copy of a folder whose file system may refuse to rename folders.
    bool folderRenamesUncertain_ = false;
    ino_t nextInode_ = 1;
};

}  // namespace kestrava
