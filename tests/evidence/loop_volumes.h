// Volumes made from image files on loop devices, for tests of the run and undo on real file
// systems: ext4 mounted by the kernel, and FAT and exFAT mounted through FUSE.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kestrava::testing {

// Runs a shell command; its output, or nothing when it failed.
std::optional<std::string> Shell(const std::string& command);

// Loop devices attached and mounts made by the test, undone at its end in reverse.
class LoopVolumes {
public:
    LoopVolumes() = default;
    ~LoopVolumes();
    LoopVolumes(const LoopVolumes&) = delete;
    LoopVolumes& operator=(const LoopVolumes&) = delete;

    // Attaches `image` to a free loop device, or to `device` when given; its path, or empty.
    std::string Attach(const std::string& image, const std::string& device = {});
    void Detach(const std::string& device);
    // Mounts an ext4 volume.
    bool Mount(const std::string& device, const std::string& at);
    // Mounts through FUSE with `command` ("mount.exfat-fuse"), given the device and `at`.
    bool MountWith(const std::string& command, const std::string& device, const std::string& at);
    bool Unmount(const std::string& at);
    // Makes a volume of `megabytes` in the file `image` with `make` ("mkfs.exfat"), attaches it
    // and mounts it at `at` (a folder) through FUSE with `mount`. Empty, or why it could not,
    // for a test to skip with.
    std::string MountNewFuseVolume(const std::string& image, int megabytes, const std::string& make,
                                   const std::string& mount, const std::string& at);

private:
    std::vector<std::string> devices_;
    std::vector<std::string> mounts_;
};

}  // namespace kestrava::testing
