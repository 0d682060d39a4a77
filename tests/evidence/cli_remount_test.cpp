// Undo after the volume comes back under another device number, as a USB stick that is
// unplugged and plugged in again does: an ext4 image on a loop device, with a spacer loop
// device attached in between so that the second attachment gets another number.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cli_process.h"
#include "temp_directory.h"

namespace kestrava::testing {
namespace {

// Runs a shell command; its output, or nothing when it failed.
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

// Loop devices attached and mounts made by the test, undone at its end in reverse.
class LoopVolumes {
public:
    ~LoopVolumes() {
        for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) {
            ::umount(it->c_str());
        }
        for (auto it = devices_.rbegin(); it != devices_.rend(); ++it) {
            Shell("losetup -d " + *it);
        }
    }

    // Attaches `image` to a free loop device; its path, or empty.
    std::string Attach(const std::string& image) {
        const std::optional<std::string> device = Shell("losetup -f --show '" + image + "'");
        if (!device || device->empty()) {
            return {};
        }
        devices_.push_back(*device);
        return *device;
    }
    void Detach(const std::string& device) {
        Shell("losetup -d " + device);
        std::erase(devices_, device);
    }
    bool Mount(const std::string& device, const std::string& at) {
        if (::mount(device.c_str(), at.c_str(), "ext4", 0, nullptr) != 0) {
            return false;
        }
        mounts_.push_back(at);
        return true;
    }
    bool Unmount(const std::string& at) {
        std::erase(mounts_, at);
        return ::umount(at.c_str()) == 0;
    }

private:
    std::vector<std::string> devices_;
    std::vector<std::string> mounts_;
};

dev_t DeviceOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_dev : 0;
}

TEST(CliRemountTest, UndoKnowsTheFilesOnAVolumeMountedAgainUnderAnotherDevice) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "loop devices and mounts need root";
    }
    TempDirectory work;
    const std::string image = work.PathOf("stick.img");
    const std::string spacer = work.PathOf("spacer.img");
    const std::string mountPoint = work.PathOf("stick");
    work.AddDirectory("stick");
    if (!Shell("truncate -s 16M '" + image + "' && truncate -s 1M '" + spacer +
               "' && mkfs.ext4 -q -F '" + image + "'")) {
        GTEST_SKIP() << "cannot make an ext4 image (truncate, mkfs.ext4)";
    }
    LoopVolumes volumes;
    const std::string first = volumes.Attach(image);
    if (first.empty() || !volumes.Mount(first, mountPoint)) {
        GTEST_SKIP() << "no loop device can be attached and mounted here (losetup -f, mount)";
    }
    const std::string music = mountPoint + "/music";
    ASSERT_EQ(::mkdir(music.c_str(), 0755), 0);
    for (const char* name : {"01 - Intro.mp3", "02 - Song.mp3", "03 - Outro.mp3"}) {
        std::ofstream(music + "/" + name) << "content of " << name;
    }
    const std::string journal = work.PathOf("run.journal");
    const CliOutcome run = RunCliFor({"--quiet", "--journal", journal, music});
    ASSERT_EQ(run.status, 0) << run.err;
    const dev_t before = DeviceOf(music);

    // Unplugged; another device takes the number; plugged in again.
    ASSERT_TRUE(volumes.Unmount(mountPoint));
    volumes.Detach(first);
    ASSERT_FALSE(volumes.Attach(spacer).empty());
    const std::string second = volumes.Attach(image);
    ASSERT_FALSE(second.empty());
    ASSERT_TRUE(volumes.Mount(second, mountPoint));
    ASSERT_NE(DeviceOf(music), before) << first << " then " << second;
    // One file is written to meanwhile: it can no longer be told from another file.
    std::ofstream(music + "/Outro.mp3", std::ios::app) << " and more";

    const CliOutcome undo = RunCliFor({"--undo", journal});

    EXPECT_EQ(undo.status, 1) << undo.err;
    EXPECT_EQ(undo.out,
              "'Outro.mp3': not put back to '03 - Outro.mp3': cannot tell whether this is the "
              "same file (its device or inode number changed, and so did its size or "
              "modification time)\n"
              "'Song.mp3' -> '02 - Song.mp3' (known by its size and modification time: its "
              "device or inode number changed)\n"
              "'Intro.mp3' -> '01 - Intro.mp3' (known by its size and modification time: its "
              "device or inode number changed)\n"
              "2 restored, 0 already in place, 1 not restored\n");
    EXPECT_TRUE(std::ifstream(music + "/01 - Intro.mp3").good());
    EXPECT_TRUE(std::ifstream(music + "/02 - Song.mp3").good());
    EXPECT_TRUE(std::ifstream(music + "/Outro.mp3").good());
}

}  // namespace
}  // namespace kestrava::testing
