// The folders of a tree whose runs are in flight, by path relative to the chosen folder (names
// joined by '/', "" for the chosen folder): a run over a folder starts only once no run it
// depends on is in flight.
#pragma once

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace kestrava {

// Whether `path` is a folder below `folder` ("" is above every other folder).
bool IsBelowFolder(std::string_view path, std::string_view folder);

class FoldersInFlight {
public:
    // Waits until no folder in flight is `path` or lies below it (with `alsoAbove`, or above
    // it), then marks `path` in flight.
    void Enter(const std::string& path, bool alsoAbove);
    // One run over `path` is done.
    void Leave(const std::string& path);
    // Waits until no folder is in flight.
    void WaitForAll();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::multiset<std::string> running_;
};

}  // namespace kestrava
