// Folders in flight that wait for the disk at once share one flush of the journal, and what each
// wrote is on disk before its call returns.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "forwarding_file_system.h"
#include "journal/journal.h"
#include "journal/journal_writer.h"
#include "temp_directory.h"

namespace kestrava::testing {
namespace {

// Holds the first flush after `Hold` until `Release`, and notes the journal's size as each
// flush begins.
class HeldFlushFileSystem final : public ForwardingFileSystem {
public:
    int AppendToJournal(int fd, std::string_view bytes) override {
        const int error = ForwardingFileSystem::AppendToJournal(fd, bytes);
        const std::lock_guard held(mutex_);
        ++appends_;
        changed_.notify_all();
        return error;
    }
    int FlushJournal(int fd) override {
        struct stat file {};
        ::fstat(fd, &file);
        {
            std::unique_lock held(mutex_);
            sizesFlushed_.push_back(file.st_size);
            ++flushesBegun_;
            changed_.notify_all();
            if (holding_) {
                holding_ = false;
                changed_.wait(held, [this] { return released_; });
            }
        }
        return ForwardingFileSystem::FlushJournal(fd);
    }

    void Hold() {
        const std::lock_guard held(mutex_);
        holding_ = true;
    }
    void Release() {
        const std::lock_guard held(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    // False after a minute without it: a writer that holds the journal across its flush keeps
    // the others from writing at all.
    bool WaitForAppends(int appends) {
        std::unique_lock held(mutex_);
        return changed_.wait_for(held, kPatience, [&] { return appends_ >= appends; });
    }
    bool WaitForFlushes(int flushes) {
        std::unique_lock held(mutex_);
        return changed_.wait_for(held, kPatience, [&] { return flushesBegun_ >= flushes; });
    }
    std::vector<off_t> sizesFlushed() {
        const std::lock_guard held(mutex_);
        return sizesFlushed_;
    }

private:
    static constexpr std::chrono::seconds kPatience{60};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false;
    bool released_ = false;
    int appends_ = 0;
    int flushesBegun_ = 0;
    std::vector<off_t> sizesFlushed_;
};

TEST(JournalFlush, WritersWaitingForTheDiskAtOnceShareOneFlush) {
    TempDirectory dir;
    for (const char* folder : {"a", "b", "c"}) {
        dir.AddDirectory(folder);
        dir.AddFile(std::string(folder) + "/01 Song.mp3");
    }
    const std::string journalPath = dir.PathOf("run.journal");
    HeldFlushFileSystem fs;
    JournalWriter writer;
    ASSERT_EQ(writer.Create(fs, journalPath, dir.path()), 0);  // one append, one flush

    // Each folder's plan, written by a part of its own on a thread of its own.
    const auto appendPlan = [&](const char* folder, int& result) {
        int handle = -1;
        ASSERT_EQ(fs.OpenDirectory(dir.PathOf(folder), handle), 0);
        JournalPart part(writer, folder);
        const PlannedRename plan[] = {{"01 Song.mp3", "Song.mp3"}};
        result = part.Append(fs, handle, plan);
        fs.CloseDirectory(handle);
    };
    fs.Hold();
    int resultA = -1;
    int resultB = -1;
    int resultC = -1;
    std::thread a(appendPlan, "a", std::ref(resultA));
    const bool aFlushing = fs.WaitForFlushes(2);  // a's flush is held
    std::thread b(appendPlan, "b", std::ref(resultB));
    std::thread c(appendPlan, "c", std::ref(resultC));
    const bool othersWrote = fs.WaitForAppends(4);  // while a's flush waits for the disk
    fs.Release();
    a.join();
    b.join();
    c.join();
    ASSERT_TRUE(aFlushing);
    ASSERT_TRUE(othersWrote);
    EXPECT_EQ(resultA, 0);
    EXPECT_EQ(resultB, 0);
    EXPECT_EQ(resultC, 0);

    // The header's flush, a's, and one for b and c: the last began with every line written.
    const std::vector<off_t> flushed = fs.sizesFlushed();
    ASSERT_EQ(flushed.size(), 3U);
    struct stat file {};
    ASSERT_EQ(::stat(journalPath.c_str(), &file), 0);
    EXPECT_EQ(flushed.back(), file.st_size);

    Journal journal;
    ASSERT_EQ(ReadJournal(journalPath, journal).problem, JournalProblem::None);
    EXPECT_EQ(journal.entries.size(), 3U);
}

}  // namespace
}  // namespace kestrava::testing
