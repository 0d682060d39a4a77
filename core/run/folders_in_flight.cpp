#include "run/folders_in_flight.h"

#include <algorithm>

namespace kestrava {

bool IsBelowFolder(std::string_view path, std::string_view folder) {
    return folder.empty() ? !path.empty()
                          : path.size() > folder.size() && path.starts_with(folder) &&
                                path[folder.size()] == '/';
}

void FoldersInFlight::Enter(const std::string& path, bool alsoAbove) {
    std::unique_lock held(mutex_);
    changed_.wait(held, [&] {
        return std::none_of(running_.begin(), running_.end(), [&](const std::string& running) {
            return running == path || IsBelowFolder(running, path) ||
                   (alsoAbove && IsBelowFolder(path, running));
        });
    });
    running_.insert(path);
}

void FoldersInFlight::Leave(const std::string& path) {
    {
        const std::lock_guard held(mutex_);
        running_.erase(running_.find(path));
    }
    changed_.notify_all();
}

void FoldersInFlight::WaitForAll() {
    std::unique_lock held(mutex_);
    changed_.wait(held, [&] { return running_.empty(); });
}

}  // namespace kestrava
