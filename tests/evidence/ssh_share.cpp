/*
 * Serves a temporary directory through a private sshd and mounts it with sshfs, giving a test both
 * the mounted view and the directory behind it. The server step makes the keys, picks a port and
 * writes the configuration; the mount step relies on that key and port, so it must come second. A
 * failed step leaves its reason and no mounted state. Dropping kills only the client, and
 * remounting reuses the running server, its port and its keys.
 */
#include "ssh_share.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "loop_volumes.h"

namespace kestrava::testing {

// Unlike the SMB share this takes no lock, because sshd listens on a port picked for this object.
// An early return leaves `mounted_` false and the destructor with nothing started to stop.
SshShare::SshShare() {
    if (::geteuid() != 0) {
        whyNot_ = "needs root (FUSE mounts, and sshd for a login of its own)";
        return;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        whyNot_ = "/dev/fuse is missing";
        return;
    }
    for (const char* tool : {"/usr/sbin/sshd", "/usr/bin/ssh-keygen", "/usr/bin/sshfs"}) {
        if (::access(tool, X_OK) != 0) {
            whyNot_ = std::string(tool) +
                      " is not installed (openssh-server, openssh-client, sshfs; "
                      "scripts/install-deps.sh installs them)";
            return;
        }
    }
    mounted_ = StartServer() && Mount();
}

// Unmounting comes first, while sshfs can still answer; then the client is stopped, and the server
// last.
SshShare::~SshShare() {
    UnmountFuse(mountPoint_.path());
    sshfs_.Stop();
    sshd_.Stop();
}

bool SshShare::StartServer() {
    const std::string hostKey = setup_.PathOf("host_key");
    const std::string userKey = setup_.PathOf("user_key");
    // One key pair identifies the server and the other the login. The user's public half becomes
    // the whole authorized_keys file, so sshd accepts this key without touching root's own ~/.ssh.
    if (!Shell("ssh-keygen -q -t ed25519 -N '' -f '" + hostKey + "'") ||
        !Shell("ssh-keygen -q -t ed25519 -N '' -f '" + userKey + "'") ||
        !Shell("cp '" + userKey + ".pub' '" + setup_.PathOf("authorized_keys") + "'")) {
        whyNot_ = "ssh-keygen could not make the keys";
        return false;
    }
    // sshd refuses to start without its privilege separation directory.
    ::mkdir("/run/sshd", 0755);
    port_ = FreeLocalPort();
    if (port_ == 0) {
        whyNot_ = "no free port on 127.0.0.1";
        return false;
    }
    const std::string config = setup_.PathOf("sshd_config");
    // Root may log in by key but not by password. StrictModes is off so that sshd does not refuse
    // authorized_keys over the ownership or modes of the directories above it, and internal-sftp
    // needs no separate helper program.
    std::ofstream(config) << "Port " << port_ << "\n"
                          << "ListenAddress 127.0.0.1\n"
                          << "HostKey " << hostKey << "\n"
                          << "PidFile none\n"
                          << "AuthorizedKeysFile " << setup_.PathOf("authorized_keys") << "\n"
                          << "PermitRootLogin prohibit-password\n"
                          << "PasswordAuthentication no\n"
                          << "KbdInteractiveAuthentication no\n"
                          << "UsePAM no\n"
                          << "StrictModes no\n"
                          << "Subsystem sftp internal-sftp\n";
    const std::string log = setup_.PathOf("sshd.log");
    // -D keeps sshd the watched child instead of a detached daemon, and -e sends its messages to
    // stderr, hence into the log quoted on failure.
    if (!sshd_.Start({"/usr/sbin/sshd", "-D", "-e", "-f", config}, log) ||
        !WaitForPort(port_, sshd_, 20)) {
        whyNot_ = "sshd did not start on 127.0.0.1:" + std::to_string(port_) + ": " + TailOf(log);
        return false;
    }
    return true;
}

bool SshShare::Mount() {
    const std::string log = setup_.PathOf("sshfs.log");
    // The host key is new for each object, so it is accepted unseen and not remembered. BatchMode
    // makes a failed login an error instead of a password prompt.
    const std::string options = "IdentityFile=" + setup_.PathOf("user_key") +
                                ",StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,"
                                "BatchMode=yes,LogLevel=ERROR";
    if (!sshfs_.Start({"sshfs", "-f", "-p", std::to_string(port_), "-o", options,
                       "root@127.0.0.1:" + source_.path(), mountPoint_.path()},
                      log) ||
        !WaitForFuseMount(mountPoint_.path(), sshfs_, 20)) {
        whyNot_ = "sshfs could not mount the share: " + TailOf(log);
        return false;
    }
    return true;
}

void SshShare::Drop() {
    sshfs_.Kill();
    DetachDeadFuseMount(mountPoint_.path());
}

// `port_` and the user key are still those of the running sshd, so mounting alone is enough.
bool SshShare::Remount() {
    mounted_ = Mount();
    return mounted_;
}

}  // namespace kestrava::testing
