#include "loop_volumes.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>

namespace kestrava::testing {

std::optional<std::string> Shell(const std::string& command) {
    std::FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) {
        return std::nullopt;
    }
    std::string out;
    char buffer[256];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        out.append(buffer, n);
    }
    if (::pclose(pipe) != 0) {
        return std::nullopt;
    }
    while (!out.empty() && out.back() == '\n') {
        out.pop_back();
    }
    return out;
}

LoopVolumes::~LoopVolumes() {
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) {
        ::umount(it->c_str());
    }
    for (auto it = devices_.rbegin(); it != devices_.rend(); ++it) {
        Shell("losetup -d " + *it);
    }
}

std::string LoopVolumes::Attach(const std::string& image, const std::string& device) {
    const std::optional<std::string> attached = Shell(
        "losetup " + (device.empty() ? "-f" : "'" + device + "'") + " --show '" + image + "'");
    if (!attached || attached->empty()) {
        return {};
    }
    devices_.push_back(*attached);
    return *attached;
}

void LoopVolumes::Detach(const std::string& device) {
    Shell("losetup -d " + device);
    std::erase(devices_, device);
}

bool LoopVolumes::Mount(const std::string& device, const std::string& at) {
    if (::mount(device.c_str(), at.c_str(), "ext4", 0, nullptr) != 0) {
        return false;
    }
    mounts_.push_back(at);
    return true;
}

bool LoopVolumes::MountWith(const std::string& command, const std::string& device,
                            const std::string& at) {
    // The FUSE daemons go to the background once mounted; their chatter is not wanted.
    if (!Shell(command + " '" + device + "' '" + at + "' >/dev/null")) {
        return false;
    }
    mounts_.push_back(at);
    return true;
}

bool LoopVolumes::Unmount(const std::string& at) {
    std::erase(mounts_, at);
    return ::umount(at.c_str()) == 0;
}

std::string LoopVolumes::MountNewFuseVolume(const std::string& image, int megabytes,
                                            const std::string& make, const std::string& mount,
                                            const std::string& at) {
    if (::geteuid() != 0) {
        return "loop devices and FUSE mounts need root";
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        return "/dev/fuse is missing";
    }
    if (!Shell("truncate -s " + std::to_string(megabytes) + "M '" + image + "' && " + make + " '" +
               image + "' >/dev/null")) {
        return "cannot make the volume (" + make + "; scripts/install-deps.sh installs it)";
    }
    const std::string device = Attach(image);
    if (device.empty()) {
        return "no loop device can be attached here (losetup -f)";
    }
    if (!MountWith(mount, device, at)) {
        return "cannot mount through FUSE (" + mount + "; scripts/install-deps.sh installs it)";
    }
    return {};
}

}  // namespace kestrava::testing
