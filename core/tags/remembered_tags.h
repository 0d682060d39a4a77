// Tags read once per entry: a preview that runs again each time the user clears or sets an entry
// asks for the same entries' tags over and over, and the run after it must see the tags the
// preview showed.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "tags/tag_source.h"

namespace kestrava {

class RememberedTags : public TagSource {
public:
    // `source` must outlive this object.
    explicit RememberedTags(const TagSource& source) : source_(source) {}

    bool Read(std::string_view name, EntryTags& tags) const override;

private:
    struct Remembered {
        bool found = false;
        EntryTags tags;
    };

    const TagSource& source_;
    mutable std::mutex mutex_;
    mutable std::unordered_map<std::string, Remembered> read_;
};

}  // namespace kestrava
