// Undo after the volume comes back under another device number, as a USB stick that is
// unplugged and plugged in again does: an ext4 image on a loop device, with a spacer loop
// device attached in between so that the second attachment gets another number.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cli_process.h"
#include "loop_volumes.h"
#include "temp_directory.h"

namespace kestrava::testing {
namespace {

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
              "device or inode number changed, or the volume cannot be told apart)\n"
              "'Intro.mp3' -> '01 - Intro.mp3' (known by its size and modification time: its "
              "device or inode number changed, or the volume cannot be told apart)\n"
              "2 restored, 0 already in place, 1 not restored\n");
    EXPECT_TRUE(std::ifstream(music + "/01 - Intro.mp3").good());
    EXPECT_TRUE(std::ifstream(music + "/02 - Song.mp3").good());
    EXPECT_TRUE(std::ifstream(music + "/Outro.mp3").good());
}

// Another ext4 volume (another volume id) on the same loop device, its files made in the same
// order under the names the run gave, so that device and inode numbers are the very same.
TEST(CliRemountTest, UndoRefusesAnotherVolumeWithTheSameDeviceAndInodes) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "loop devices and mounts need root";
    }
    TempDirectory work;
    const std::string mountPoint = work.PathOf("stick");
    work.AddDirectory("stick");
    const std::string music = mountPoint + "/music";
    const auto makeVolume = [&](const std::string& image, const char* uuid) {
        return Shell("truncate -s 16M '" + image + "' && mkfs.ext4 -q -F -U " + uuid + " '" +
                     image + "'")
            .has_value();
    };
    const auto fill = [&](const std::vector<std::string>& names) {
        EXPECT_EQ(::mkdir(music.c_str(), 0755), 0);
        for (const std::string& name : names) {
            std::ofstream(music + "/" + name) << "content";
        }
    };
    if (!makeVolume(work.PathOf("a.img"), "0b9f4bb6-5e01-4d0c-8e52-6b1b2f0a0001") ||
        !makeVolume(work.PathOf("b.img"), "0b9f4bb6-5e01-4d0c-8e52-6b1b2f0a0002")) {
        GTEST_SKIP() << "cannot make an ext4 image (truncate, mkfs.ext4)";
    }
    LoopVolumes volumes;
    const std::string first = volumes.Attach(work.PathOf("a.img"));
    if (first.empty() || !volumes.Mount(first, mountPoint)) {
        GTEST_SKIP() << "no loop device can be attached and mounted here (losetup -f, mount)";
    }
    fill({"01 - Intro.mp3", "02 - Song.mp3"});
    const std::string journal = work.PathOf("run.journal");
    ASSERT_EQ(RunCliFor({"--quiet", "--journal", journal, music}).status, 0);
    ASSERT_TRUE(volumes.Unmount(mountPoint));
    volumes.Detach(first);
    const std::string second = volumes.Attach(work.PathOf("b.img"));
    if (second != first) {
        GTEST_SKIP() << "the loop device was taken meanwhile (" << first << ", then " << second
                     << ")";
    }
    ASSERT_TRUE(volumes.Mount(second, mountPoint));
    fill({"Intro.mp3", "Song.mp3"});

    const CliOutcome undo = RunCliFor({"--undo", journal});

    EXPECT_EQ(undo.status, 1) << undo.err;
    EXPECT_EQ(undo.out,
              "'Song.mp3': not put back to '02 - Song.mp3': the folder is on another volume than "
              "the one the run renamed in\n"
              "'Intro.mp3': not put back to '01 - Intro.mp3': the folder is on another volume "
              "than the one the run renamed in\n"
              "0 restored, 0 already in place, 2 not restored\n");
    EXPECT_TRUE(std::ifstream(music + "/Intro.mp3").good());
    EXPECT_TRUE(std::ifstream(music + "/Song.mp3").good());
}

}  // namespace
}  // namespace kestrava::testing
