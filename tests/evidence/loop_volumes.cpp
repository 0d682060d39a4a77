#include "loop_volumes.h"

#include <sys/mount.h>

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

}  // namespace kestrava::testing
