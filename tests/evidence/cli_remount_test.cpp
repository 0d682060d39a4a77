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

// A stick: ext4 images on loop devices, mounted one at a time at the same place.
class CliRemountTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "loop devices and mounts need root";
        }
        work_.AddDirectory("stick");
    }

    // Makes an ext4 image `name` in the work directory, with the volume id `uuid` when given.
    bool MakeImage(const std::string& name, const std::string& uuid = {}) {
        const std::string image = work_.PathOf(name);
        return Shell("truncate -s 16M '" + image + "' && mkfs.ext4 -q -F " +
                     (uuid.empty() ? "" : "-U " + uuid + " ") + "'" + image + "'")
            .has_value();
    }

    // Attaches the image `name` (to `device` when given) and mounts it; the loop device, or empty.
    std::string AttachAndMount(const std::string& name, const std::string& device = {}) {
        const std::string attached = volumes_.Attach(work_.PathOf(name), device);
        return !attached.empty() && volumes_.Mount(attached, mountPoint_) ? attached
                                                                          : std::string();
    }

    void Fill(const std::vector<std::string>& names) {
        ASSERT_EQ(::mkdir(music_.c_str(), 0755), 0);
        for (const std::string& name : names) {
            std::ofstream(music_ + "/" + name) << "content of " << name;
        }
    }

    TempDirectory work_;
    LoopVolumes volumes_;
    const std::string mountPoint_ = work_.PathOf("stick");
    const std::string music_ = mountPoint_ + "/music";
    const std::string journal_ = work_.PathOf("run.journal");
};

TEST_F(CliRemountTest, UndoKnowsTheFilesOnAVolumeMountedAgainUnderAnotherDevice) {
    const std::string spacer = work_.PathOf("spacer.img");
    if (!MakeImage("stick.img") || !Shell("truncate -s 1M '" + spacer + "'")) {
        GTEST_SKIP() << "cannot make an ext4 image (truncate, mkfs.ext4)";
    }
    const std::string first = AttachAndMount("stick.img");
    if (first.empty()) {
        GTEST_SKIP() << "no loop device can be attached and mounted here (losetup -f, mount)";
    }
    Fill({"01 - Intro.mp3", "02 - Song.mp3", "03 - Outro.mp3"});
    const CliOutcome run = RunCliFor({"--quiet", "--journal", journal_, music_});
    ASSERT_EQ(run.status, 0) << run.err;
    const dev_t before = DeviceOf(music_);

    // Unplugged; another device takes the number; plugged in again.
    ASSERT_TRUE(volumes_.Unmount(mountPoint_));
    volumes_.Detach(first);
    ASSERT_FALSE(volumes_.Attach(spacer).empty());
    const std::string second = AttachAndMount("stick.img");
    ASSERT_FALSE(second.empty());
    ASSERT_NE(DeviceOf(music_), before) << first << " then " << second;
    // One file is written to meanwhile: it can no longer be told from another file.
    std::ofstream(music_ + "/Outro.mp3", std::ios::app) << " and more";

    const CliOutcome undo = RunCliFor({"--undo", journal_});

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
    EXPECT_TRUE(std::ifstream(music_ + "/01 - Intro.mp3").good());
    EXPECT_TRUE(std::ifstream(music_ + "/02 - Song.mp3").good());
    EXPECT_TRUE(std::ifstream(music_ + "/Outro.mp3").good());
}

// Another ext4 volume (another volume id) on the same loop device, its files made in the same
// order under the names the run gave, so that device and inode numbers are the very same.
TEST_F(CliRemountTest, UndoRefusesAnotherVolumeWithTheSameDeviceAndInodes) {
    if (!MakeImage("a.img", "0b9f4bb6-5e01-4d0c-8e52-6b1b2f0a0001") ||
        !MakeImage("b.img", "0b9f4bb6-5e01-4d0c-8e52-6b1b2f0a0002")) {
        GTEST_SKIP() << "cannot make an ext4 image (truncate, mkfs.ext4)";
    }
    const std::string first = AttachAndMount("a.img");
    if (first.empty()) {
        GTEST_SKIP() << "no loop device can be attached and mounted here (losetup -f, mount)";
    }
    Fill({"01 - Intro.mp3", "02 - Song.mp3"});
    ASSERT_EQ(RunCliFor({"--quiet", "--journal", journal_, music_}).status, 0);
    ASSERT_TRUE(volumes_.Unmount(mountPoint_));
    volumes_.Detach(first);
    if (AttachAndMount("b.img", first).empty()) {
        GTEST_SKIP() << "the loop device " << first << " was taken meanwhile";
    }
    Fill({"Intro.mp3", "Song.mp3"});

    const CliOutcome undo = RunCliFor({"--undo", journal_});

    EXPECT_EQ(undo.status, 1) << undo.err;
    EXPECT_EQ(undo.out,
              "'Song.mp3': not put back to '02 - Song.mp3': the folder is on another volume than "
              "the one the run renamed in\n"
              "'Intro.mp3': not put back to '01 - Intro.mp3': the folder is on another volume "
              "than the one the run renamed in\n"
              "0 restored, 0 already in place, 2 not restored\n");
    EXPECT_TRUE(std::ifstream(music_ + "/Intro.mp3").good());
    EXPECT_TRUE(std::ifstream(music_ + "/Song.mp3").good());
}

}  // namespace
}  // namespace kestrava::testing
