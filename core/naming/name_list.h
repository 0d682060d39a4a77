// A list of entry names kept in one buffer, so that a directory of 100,000 entries costs two
// growing allocations instead of one allocation per name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestrava {

class NameList {
public:
    void Add(std::string_view name);
    // Makes room for `names` more names holding `bytes` bytes in all, so that adding them does
    // not grow the buffers step by step.
    void Reserve(std::size_t names, std::size_t bytes);
    // Orders the names by their bytes (unsigned), as memcmp does.
    void SortByBytes();

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    // The bytes of all names, with one NUL each.
    std::size_t byteCount() const { return bytes_.size(); }
    // Every name, in order, as views into the list (valid while it is not changed).
    std::vector<std::string_view> Views() const;
    std::string_view operator[](std::size_t index) const;
    // The same name, NUL-terminated, for system calls. Names never hold a NUL byte themselves.
    const char* c_str(std::size_t index) const { return bytes_.data() + Start(index); }

private:
    std::size_t Start(std::size_t index) const { return index == 0 ? 0 : ends_[index - 1] + 1; }

    std::string bytes_;              // every name followed by a NUL
    std::vector<std::size_t> ends_;  // offset of each name's NUL
};

}  // namespace kestrava
