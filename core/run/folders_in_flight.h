// The folders of a tree whose runs are in flight, by path relative to the chosen folder (names
// joined by '/', "" for the chosen folder): a run over a folder starts only once no run it
// depends on is in flight.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrava {

// Whether `path` is a folder below `folder` ("" is above every other folder).
bool IsBelowFolder(std::string_view path, std::string_view folder);

class FoldersInFlight {
public:
    // Waits until no folder in flight is `path` or lies below it (with `alsoAbove`, or above
    // it), then marks `path` in flight.
    void Enter(const std::string& path, bool alsoAbove);
    // Without waiting: marks `path` in flight and returns true where no folder in flight is
    // `path` or lies below it. Else keeps `run` and returns false; the Leave of the last such
    // folder marks `path` in flight and hands `run` back, to be run by its caller.
    bool EnterOrQueue(const std::string& path, std::function<void()> run);
    // One run over `path` is done. Returns the queued runs this frees, each now in flight.
    std::vector<std::function<void()>> Leave(const std::string& path);
    // Waits until no folder is in flight or queued.
    void WaitForAll();

private:
    bool Free(const std::string& path, bool alsoAbove) const;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::multiset<std::string> running_;
    std::vector<std::pair<std::string, std::function<void()>>> queued_;  // in the order queued
};

}  // namespace kestrava
