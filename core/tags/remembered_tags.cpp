#include "tags/remembered_tags.h"

namespace kestrava {

bool RememberedTags::Read(std::string_view name, EntryTags& tags) const {
    std::string key(name);
    {
        const std::lock_guard lock(mutex_);
        if (const auto found = read_.find(key); found != read_.end()) {
            tags = found->second.tags;
            return found->second.found;
        }
    }
    // Read outside the lock: the run asks from several threads at once.
    const bool found = source_.Read(name, tags);
    const std::lock_guard lock(mutex_);
    read_.try_emplace(std::move(key), Remembered{found, tags});
    return found;
}

}  // namespace kestrava
