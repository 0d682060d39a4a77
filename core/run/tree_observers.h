// What one folder's run among a tree's tells, and how the tree passes it on: its progress moved
// on by the folders before it, and, where folders run at once, its record and progress kept apart
// for the tree to tell once the folder is done.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "naming/name_list.h"
#include "run/forwarding_observer.h"
#include "run/run_observer.h"
#include "tags/tag_source.h"

namespace kestrava {

// One folder's run as the tree's observer sees it: the folder's progress moved on by the entries
// of the folders before it, everything else passed on but the run's end, which the tree tells
// once. A folder's run sets its maximum once per mask and moves its position once per entry,
// after a first position of 0.
class FolderObserver final : public ForwardingObserver {
public:
    FolderObserver(RunObserver& tree, std::size_t expected)
        : ForwardingObserver(tree), expected_(expected) {}

    void StartFolder() {
        done_ += advanced_;
        advanced_ = 0;
        folderEntries_ = 0;
        started_ = false;
    }
    std::size_t done() const { return done_ + advanced_; }

    // Changed: the tree's maximum, which grows as folders show more entries than expected.
    void SetMaximum(std::size_t maximum) override {
        folderEntries_ += maximum;
        const std::size_t total = std::max(expected_, done_ + folderEntries_);
        if (total != shownMaximum_) {
            shownMaximum_ = total;
            next().SetMaximum(total);
        }
    }
    // Changed: the tree's position.
    void SetPosition(std::size_t) override {
        if (started_) {
            ++advanced_;
        }
        started_ = true;
        next().SetPosition(std::min(done(), shownMaximum_));
    }
    // Withheld: one folder's run is not the tree's.
    void RunEnded() override {}

private:
    std::size_t expected_;
    std::size_t done_ = 0;      // entries of the folders before this one
    std::size_t advanced_ = 0;  // entries of this folder met so far
    std::size_t folderEntries_ = 0;
    std::size_t shownMaximum_ = 0;
    bool started_ = false;
};

// One folder's run among several at once, as the tree run hands it over: its own handle, the
// listing the walk read, and the record of its renames (the journal's part for it).
struct FolderTask {
    std::string path;
    NameList listing;
    int handle = -1;
    std::unique_ptr<RunObserver> record;
    std::unique_ptr<TagSource> tags;  // where the naming reads tags
};

// What one folder's run among several tells: its record straight to the folder's part of the
// journal, its progress kept for the tree to tell once the folder is done, and the stop asked
// of the tree's observer, one caller at a time.
class FolderTaskObserver final : public RunObserver {
public:
    FolderTaskObserver(RunObserver& record, RunObserver& tree, std::mutex& treeMutex)
        : record_(record), tree_(tree), treeMutex_(treeMutex) {}

    struct Step {
        bool maximum;  // SetMaximum, else SetPosition
        std::size_t value;
    };
    const std::vector<Step>& steps() const { return steps_; }

    void SetMaximum(std::size_t maximum) override { steps_.push_back({true, maximum}); }
    void SetPosition(std::size_t position) override { steps_.push_back({false, position}); }
    int BeforeRenames(FileSystem& fs, int handle, std::span<const PlannedRename> plan) override {
        return record_.BeforeRenames(fs, handle, plan);
    }
    void Renaming(std::size_t planned) override { record_.Renaming(planned); }
    void Renamed(std::size_t planned) override { record_.Renamed(planned); }
    bool StopRequested() override {
        const std::lock_guard held(treeMutex_);
        return tree_.StopRequested();
    }
    FallbackLog* Fallbacks() override { return record_.Fallbacks(); }
    bool OwnJournal(std::string& name, FileIdentity& identity) override {
        return record_.OwnJournal(name, identity);
    }

private:
    RunObserver& record_;
    RunObserver& tree_;
    std::mutex& treeMutex_;
    std::vector<Step> steps_;
};

}  // namespace kestrava
