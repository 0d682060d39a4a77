// The real file system with a gate before each no-replace rename: a test lets renames through
// one by one and can act while a run waits in the middle of an entry, as on a slow drive.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "forwarding_file_system.h"

class GatedFileSystem : public kestrava::testing::ForwardingFileSystem {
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

private:
    mutable std::mutex mutex_;
    std::condition_variable opened_;
    int allowed_ = 0;
    int asked_ = 0;
};
