// A directory seen through smbnetfs (SMB over FUSE), served by an smbd of the test's own on
// 127.0.0.1 with its own smb.conf and a guest share of the test's own directory. smbnetfs
// (libsmbclient) connects to port 445 only, so the share takes that port, and one test at a
// time holds it; where another server listens there, the kind cannot run.
#pragma once

#include <string>

#include "server_process.h"
#include "temp_directory.h"

namespace kestrava::testing {

class SmbShare {
public:
    // Starts smbd and mounts; on failure `mounted()` is false and `whyNot()` says why.
    SmbShare();
    // Unmounts and stops smbd and smbnetfs, whatever the test did.
    ~SmbShare();
    SmbShare(const SmbShare&) = delete;
    SmbShare& operator=(const SmbShare&) = delete;

    bool mounted() const { return mounted_; }
    // The share goes away as a network that drops does: its FUSE client is killed, calls in
    // flight get no answer, and the mount is taken down.
    void Drop();
    // Mounts it again after Drop; false when it cannot.
    bool Remount();
    const std::string& whyNot() const { return whyNot_; }
    // The share as the run sees it: through smbnetfs.
    const std::string& path() const { return share_; }
    // The same directory as smbd serves it: the truth to check against.
    const std::string& source() const { return source_.path(); }

private:
    bool StartServer();
    bool Mount();

    TempDirectory setup_;  // configuration, smbd's state, logs, smbnetfs's home
    TempDirectory source_;
    TempDirectory mountPoint_;
    ServerProcess smbd_;
    ServerProcess smbnetfs_;
    int portLock_ = -1;
    std::string share_;
    bool mounted_ = false;
    std::string whyNot_;
};

}  // namespace kestrava::testing
