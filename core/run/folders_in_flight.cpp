/*
 * Admits runs over folders under one mutex: a run either blocks until its path is free or leaves a
 * callback behind. Each departure admits the queued runs it frees and wakes the blocked ones.
 * Every successful entry needs one matching Leave.
 */
#include "run/folders_in_flight.h"

#include <algorithm>

namespace kestrava {

// The '/' check keeps "ab" from counting as below "a".
bool IsBelowFolder(std::string_view path, std::string_view folder) {
    return folder.empty() ? !path.empty()
                          : path.size() > folder.size() && path.starts_with(folder) &&
                                path[folder.size()] == '/';
}

// Needs `mutex_` held. While "a/b" is in flight, "a" is not free; while "a" is, "a/b" is free
// unless `alsoAbove`.
bool FoldersInFlight::Free(const std::string& path, bool alsoAbove) const {
    return std::none_of(running_.begin(), running_.end(), [&](const std::string& running) {
        return running == path || IsBelowFolder(running, path) ||
               (alsoAbove && IsBelowFolder(path, running));
    });
}

void FoldersInFlight::Enter(const std::string& path, bool alsoAbove) {
    std::unique_lock held(mutex_);
    changed_.wait(held, [&] { return Free(path, alsoAbove); });
    running_.insert(path);
}

bool FoldersInFlight::EnterOrQueue(const std::string& path, std::function<void()> run) {
    const std::lock_guard held(mutex_);
    if (!Free(path, false)) {
        // Whatever keeps it waiting lies below it, so also below every folder above it: those
        // cannot enter before it does.
        queued_.emplace_back(path, std::move(run));
        return false;
    }
    running_.insert(path);
    return true;
}

std::vector<std::function<void()>> FoldersInFlight::Leave(const std::string& path) {
    std::vector<std::function<void()>> freed;
    {
        const std::lock_guard held(mutex_);
        // `path` must be in flight: find would otherwise return end(), which must not be erased.
        running_.erase(running_.find(path));
        // Deeper folders were queued first: one freed here keeps the folders above it queued.
        for (auto queued = queued_.begin(); queued != queued_.end();) {
            if (Free(queued->first, false)) {
                running_.insert(queued->first);
                freed.push_back(std::move(queued->second));
                queued = queued_.erase(queued);
            } else {
                ++queued;
            }
        }
    }
    // Wakes all, since the waiters wait for different paths or for everything to finish.
    changed_.notify_all();
    return freed;
}

void FoldersInFlight::WaitForAll() {
    std::unique_lock held(mutex_);
    changed_.wait(held, [&] { return running_.empty() && queued_.empty(); });
}

}  // namespace kestrava
