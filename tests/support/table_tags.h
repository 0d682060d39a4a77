// Tags from a table, with every name asked for noted: what a run reads, without files.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "tags/tag_source.h"

namespace kestrava::testing {

class TableTags : public TagSource {
public:
    explicit TableTags(std::map<std::string, EntryTags> table) : table_(std::move(table)) {}

    bool Read(std::string_view name, EntryTags& tags) const override {
        const std::lock_guard lock(lock_);
        asked_.emplace(name);
        const auto found = table_.find(std::string(name));
        tags = found == table_.end() ? EntryTags{} : found->second;
        return found != table_.end();
    }
    std::set<std::string> asked() const { return asked_; }

private:
    std::map<std::string, EntryTags> table_;
    mutable std::mutex lock_;  // tags are read on several threads
    mutable std::set<std::string> asked_;
};

}  // namespace kestrava::testing
