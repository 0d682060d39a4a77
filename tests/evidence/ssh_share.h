// A directory seen through sshfs, served by an sshd of the test's own on 127.0.0.1: its own
// port, host key, user key and configuration, all in a temporary directory. sshfs refuses
// RENAME_NOREPLACE and allows hard links, so the run renames by link and unlink.
#pragma once

#include <string>

#include "server_process.h"
#include "temp_directory.h"

namespace kestrava::testing {

class SshShare {
public:
    // Starts sshd and mounts; on failure `mounted()` is false and `whyNot()` says why.
    SshShare();
    // Unmounts and stops sshd, whatever the test did.
    ~SshShare();
    SshShare(const SshShare&) = delete;
    SshShare& operator=(const SshShare&) = delete;

    bool mounted() const { return mounted_; }
    // The share goes away as a network that drops does: its FUSE client is killed, calls in
    // flight get no answer, and the mount is taken down.
    void Drop();
    // Mounts it again after Drop; false when it cannot.
    bool Remount();
    const std::string& whyNot() const { return whyNot_; }
    // The directory as the run sees it: through sshfs.
    const std::string& path() const { return mountPoint_.path(); }
    // The same directory as sshd serves it: the truth to check against.
    const std::string& source() const { return source_.path(); }

private:
    bool StartServer();
    bool Mount();

    TempDirectory setup_;  // keys, configuration, logs
    TempDirectory source_;
    TempDirectory mountPoint_;
    ServerProcess sshd_;
    ServerProcess sshfs_;
    int port_ = 0;
    bool mounted_ = false;
    std::string whyNot_;
};

}  // namespace kestrava::testing
