// A directory seen through bindfs, a FUSE file system that refuses RENAME_NOREPLACE, so that
// the run's fallbacks (hard link + unlink, and the last resort) run for real.
#pragma once

#include <sys/types.h>

#include <string>

#include "temp_directory.h"

namespace kestrava::testing {

class BindfsMount {
public:
    // Mounts a fresh directory; on failure `mounted()` is false and `whyNot()` says why.
    BindfsMount();
    // Unmounts, whatever the test did.
    ~BindfsMount();
    BindfsMount(const BindfsMount&) = delete;
    BindfsMount& operator=(const BindfsMount&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& whyNot() const { return whyNot_; }
    // The directory as the run sees it: through FUSE.
    const std::string& path() const { return mountPoint_.path(); }
    // The same directory, underneath: the truth to check against.
    TempDirectory& source() { return source_; }

private:
    TempDirectory source_;
    TempDirectory mountPoint_;
    pid_t daemon_ = -1;
    bool mounted_ = false;
    std::string whyNot_;
};

}  // namespace kestrava::testing
