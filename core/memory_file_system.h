// One directory held in memory, with the same calls as the real file system: a preview runs the
// real run over a copy of a directory's names, and tests start from it to force faults.
#pragma once

#include <map>
#include <string>

#include "file_system.h"

namespace kestrava {

class MemoryFileSystem : public FileSystem {
public:
    MemoryFileSystem() = default;

    // A copy of the names in the directory at `path` (directories marked as such); 0 or errno.
    int CopyDirectory(FileSystem& source, const std::string& path);

    void AddFile(std::string name) { AddEntry(std::move(name), false); }
    void AddDirectory(std::string name) { AddEntry(std::move(name), true); }
    bool Contains(const std::string& name) const { return entries_.count(name) != 0; }
    const std::map<std::string, FileIdentity>& entries() const { return entries_; }

    int OpenDirectory(const std::string& path, int& handle) override;
    void CloseDirectory(int handle) override;
    int ListEntries(int handle, const EntryVisitor& visit) override;
    int RenameNoReplace(int handle, const char* from, const char* to) override;
    int Link(int handle, const char* from, const char* to) override;
    int Unlink(int handle, const char* name) override;
    int RenameReplacing(int handle, const char* from, const char* to) override;
    int Stat(int handle, const char* name, FileIdentity& identity) override;

private:
    void AddEntry(std::string name, bool isDirectory);

    std::map<std::string, FileIdentity> entries_;
    ino_t nextInode_ = 1;
};

}  // namespace kestrava
