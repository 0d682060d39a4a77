// The real file system with a gate before each no-replace rename: a test lets renames through
// one by one and can act while a run waits in the middle of an entry, as on a slow drive.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "file_system.h"

class GatedFileSystem : public kestrava::FileSystem {
public:
    // Lets `count` more renames through.
    void Allow(int count) {
        {
            std::lock_guard lock(mutex_);
            allowed_ += count;
        }
        opened_.notify_all();
    }
    // Renames asked for so far, the one waiting at the gate included.
    int asked() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }

    int RenameNoReplace(int handle, const char* from, const char* to) override {
        {
            std::unique_lock lock(mutex_);
            const int number = ++asked_;
            // A forgotten Allow fails the test instead of hanging it.
            if (!opened_.wait_for(lock, std::chrono::seconds(20),
                                  [&] { return allowed_ >= number; })) {
                return ETIMEDOUT;
            }
        }
        return real_.RenameNoReplace(handle, from, to);
    }

    int OpenDirectory(const std::string& path, int& handle) override {
        return real_.OpenDirectory(path, handle);
    }
    void CloseDirectory(int handle) override { real_.CloseDirectory(handle); }
    int ListEntries(int handle, const kestrava::EntryVisitor& visit) override {
        return real_.ListEntries(handle, visit);
    }
    int ListEntriesWithKind(int handle, const kestrava::KindedEntryVisitor& visit) override {
        return real_.ListEntriesWithKind(handle, visit);
    }
    int Link(int handle, const char* from, const char* to) override {
        return real_.Link(handle, from, to);
    }
    int Unlink(int handle, const char* name) override { return real_.Unlink(handle, name); }
    int RenameReplacing(int handle, const char* from, const char* to) override {
        return real_.RenameReplacing(handle, from, to);
    }
    int Stat(int handle, const char* name, kestrava::FileIdentity& identity) override {
        return real_.Stat(handle, name, identity);
    }
    int StatFollowing(int handle, const char* name, kestrava::FileIdentity& identity) override {
        return real_.StatFollowing(handle, name, identity);
    }

private:
    kestrava::FileSystem& real_ = kestrava::SystemFileSystem();
    mutable std::mutex mutex_;
    std::condition_variable opened_;
    int allowed_ = 0;
    int asked_ = 0;
};
