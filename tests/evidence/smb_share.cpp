/*
 * Serves a temporary directory with a private smbd and mounts it through smbnetfs, so that a test
 * can change files over SMB and compare them with the directory behind it. Construction checks the
 * tools, takes a machine-wide lock on the port, starts the server and then mounts; the first
 * failure stores its reason and stops the sequence. The lock is held until the destructor has
 * taken down the mount and both processes. Dropping and remounting replace just the client, while
 * the server keeps running.
 */
#include "smb_share.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace kestrava::testing {
namespace {

constexpr int kSmbPort = 445;

}  // namespace

// An early return leaves `mounted_` false with the reason set. The object still counts as
// constructed, so the destructor runs and has to cope with processes never started and a lock
// never taken.
SmbShare::SmbShare() {
    if (::geteuid() != 0) {
        whyNot_ = "needs root (FUSE mounts, and smbd on port 445)";
        return;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        whyNot_ = "/dev/fuse is missing";
        return;
    }
    for (const char* tool : {"/usr/sbin/smbd", "/usr/bin/smbnetfs"}) {
        if (::access(tool, X_OK) != 0) {
            whyNot_ = std::string(tool) +
                      " is not installed (samba, smbnetfs; scripts/install-deps.sh installs them)";
            return;
        }
    }
    // Tests run side by side (ctest -j) take turns at the one port.
    portLock_ =
        ::open("/run/lock/kestrava-evidence-smb-445.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // flock blocks here until another holder lets go. The descriptor is close-on-exec, so smbd and
    // smbnetfs do not inherit it; otherwise a surviving child would keep the lock after the
    // destructor closes it.
    if (portLock_ < 0 || ::flock(portLock_, LOCK_EX) != 0) {
        whyNot_ = "cannot take the lock on port 445 (/run/lock)";
        return;
    }
    mounted_ = StartServer() && Mount();
}

// The order matters: the unmount comes while smbnetfs can still answer, the server goes after its
// client, and the lock is released last, so that the next test finds the port free again.
SmbShare::~SmbShare() {
    UnmountFuse(mountPoint_.path());
    smbnetfs_.Stop();
    smbd_.Stop();
    if (portLock_ >= 0) {
        ::close(portLock_);  // releases the lock
    }
}

bool SmbShare::StartServer() {
    // Asked before smbd starts, because WaitForPort only sees that something accepts connections
    // and would take a foreign server for this one.
    if (PortAccepts(kSmbPort)) {
        whyNot_ = "another server listens on 127.0.0.1:445, and smbnetfs connects to no other port";
        return false;
    }
    for (const char* directory :
         {"private", "lock", "state", "cache", "run", "home", "home/.smb"}) {
        setup_.AddDirectory(directory);
    }
    const std::string state = setup_.path();
    const std::string config = setup_.PathOf("smb.conf");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // smbd reads it. State, locks, caches and logs are pointed into the setup directory, apart
    // from the system's own Samba. An unknown user is mapped to guest, the share admits guests,
    // and file access then runs as root.
    std::ofstream(config) << "[global]\n"
                          << "server role = standalone server\n"
                          << "workgroup = KESTRAVA\n"
                          << "smb ports = " << kSmbPort << "\n"
                          << "interfaces = 127.0.0.1\n"
                          << "bind interfaces only = yes\n"
                          << "disable netbios = yes\n"
                          << "private dir = " << state << "/private\n"
                          << "lock directory = " << state << "/lock\n"
                          << "state directory = " << state << "/state\n"
                          << "cache directory = " << state << "/cache\n"
                          << "pid directory = " << state << "/run\n"
                          << "ncalrpc dir = " << state << "/run/ncalrpc\n"
                          << "passdb backend = tdbsam:" << state << "/private/passdb.tdb\n"
                          << "log file = " << state << "/smbd.log\n"
                          << "map to guest = Bad User\n"
                          << "load printers = no\n"
                          << "printing = bsd\n"
                          << "printcap name = /dev/null\n"
                          << "disable spoolss = yes\n"
                          << "[music]\n"
                          << "path = " << source_.path() << "\n"
                          << "read only = no\n"
                          << "guest ok = yes\n"
                          << "force user = root\n";
    const std::string log = setup_.PathOf("smbd.out");
    // Staying in the foreground and in the group made by ServerProcess keeps smbd and its children
    // within reach of Stop. Its debug output goes to stdout and so into the log that TailOf
    // quotes.
    if (!smbd_.Start({"/usr/sbin/smbd", "--foreground", "--no-process-group", "--debug-stdout",
                      "-s", config},
                     log) ||
        !WaitForPort(kSmbPort, smbd_, 30)) {
        whyNot_ = "smbd did not start on 127.0.0.1:445: " + TailOf(log);
        return false;
    }
    return true;
}

bool SmbShare::Mount() {
    // smbnetfs and its libsmbclient read their settings from $HOME/.smb; the auth line must not
    // be readable by others.
    const std::string home = setup_.PathOf("home");
    std::ofstream(home + "/.smb/smb.conf") << "[global]\nworkgroup = KESTRAVA\n"
                                              "disable netbios = yes\n";
    const std::string config = home + "/.smb/smbnetfs.conf";
    std::ofstream(config) << "smb_query_browsers \"false\"\n"
                          << "auth \"guest\" \"\"\n";
    ::chmod(config.c_str(), 0600);
    const std::string log = setup_.PathOf("smbnetfs.out");
    // With -f smbnetfs stays the child that is watched, so its early exit ends the wait before the
    // 20 seconds are up. HOME leads it to the settings written above.
    if (!smbnetfs_.Start({"smbnetfs", "-f", mountPoint_.path()}, log, {"HOME=" + home}) ||
        !WaitForFuseMount(mountPoint_.path(), smbnetfs_, 20)) {
        whyNot_ = "smbnetfs could not mount: " + TailOf(log);
        return false;
    }
    // smbnetfs shows a server as a folder and its shares as folders inside it, so the path names
    // the host and then the [music] section.
    share_ = mountPoint_.path() + "/127.0.0.1/music";
    // The share is reached on first use; a server that does not answer shows here.
    struct stat info {};
    // Up to 50 tries with pauses of 100 ms, about 5 seconds plus the time the calls themselves
    // take.
    for (int tries = 0; tries < 50 && ::stat(share_.c_str(), &info) != 0; ++tries) {
        ::usleep(100'000);
    }
    // `info` started zeroed, so if no stat succeeded the mode is still 0 and fails this test as
    // well.
    if (!S_ISDIR(info.st_mode)) {
        whyNot_ =
            "smbnetfs mounted, but the share " + share_ + " cannot be reached: " + TailOf(log);
        return false;
    }
    return true;
}

// The kill comes first, since the detach is meant for a mount whose daemon is gone. smbd and the
// port lock are left alone, which is why Remount needs no StartServer. `mounted_` keeps its value
// until then.
void SmbShare::Drop() {
    smbnetfs_.Kill();
    DetachDeadFuseMount(mountPoint_.path());
}

bool SmbShare::Remount() {
    mounted_ = Mount();
    return mounted_;
}

}  // namespace kestrava::testing
