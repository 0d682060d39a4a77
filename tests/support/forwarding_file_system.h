// The real file system, every call passed on: a test derives from it and overrides only the
// calls it watches or makes fail.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file_system.h"

namespace kestrava::testing {

// Hands each overridden call, arguments unchanged, to the object behind real_ and returns its
// answer as it came, so handles, results and filled-in references are those of the real system. A
// derived class can count or fail a call and still get the real effect through real_ or through
// this class's version of the method. The methods do not go through one another, and real_ is a
// separate object, so an override sees what is called on this object but not what the real system
// calls on itself.
class ForwardingFileSystem : public FileSystem {
public:
    int OpenDirectory(const std::string& path, int& handle) override {
        return real_.OpenDirectory(path, handle);
    }
    void CloseDirectory(int handle) override { real_.CloseDirectory(handle); }
    int ListEntries(int handle, const EntryVisitor& visit) override {
        return real_.ListEntries(handle, visit);
    }
    int RenameNoReplace(int handle, const char* from, const char* to) override {
        return real_.RenameNoReplace(handle, from, to);
    }
    int Link(int handle, const char* from, const char* to) override {
        return real_.Link(handle, from, to);
    }
    int Unlink(int handle, const char* name) override { return real_.Unlink(handle, name); }
    int LinkCount(int handle, const char* name, std::uint64_t& links) override {
        return real_.LinkCount(handle, name, links);
    }
    int RenameReplacing(int handle, const char* from, const char* to) override {
        return real_.RenameReplacing(handle, from, to);
    }
    int Stat(int handle, const char* name, FileIdentity& identity) override {
        return real_.Stat(handle, name, identity);
    }
    // Forwarded on its own and not by way of ListEntries, so a test that watches or fails listings
    // has to override both.
    int ListEntriesWithKind(int handle, const KindedEntryVisitor& visit) override {
        return real_.ListEntriesWithKind(handle, visit);
    }
    int StatFollowing(int handle, const char* name, FileIdentity& identity) override {
        return real_.StatFollowing(handle, name, identity);
    }
    int OpenSubdirectory(int handle, const char* name, int& subdirectory) override {
        return real_.OpenSubdirectory(handle, name, subdirectory);
    }
    int DuplicateHandle(int handle, int& copy) override {
        return real_.DuplicateHandle(handle, copy);
    }
    int HandleIdentity(int handle, FileIdentity& identity) override {
        return real_.HandleIdentity(handle, identity);
    }
    int CreateExclusive(int handle, const char* name, bool directory) override {
        return real_.CreateExclusive(handle, name, directory);
    }
    int RemoveDirectory(int handle, const char* name) override {
        return real_.RemoveDirectory(handle, name);
    }
    int WriteAccess(int handle) override { return real_.WriteAccess(handle); }
    int VolumeIdentity(int handle, std::uint64_t& volume) override {
        return real_.VolumeIdentity(handle, volume);
    }

protected:
    // A reference and not a copy, so the object it names must outlive this one; protected so that
    // overrides can make the real call themselves.
    FileSystem& real_ = SystemFileSystem();
};

}  // namespace kestrava::testing
