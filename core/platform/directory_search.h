// Searches of one directory: which entries a mask accepts, and how many a type row counts.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/file_types.h"

namespace kestrava {

struct MatchCount {
    std::size_t count = 0;
    int error = 0;  // why the directory could not be read; the count is then 0
};

// Adds up, over the given masks in order, the entries each accepts (an entry that two masks
// accept counts twice; an empty mask adds nothing). One fresh read of the directory; nothing
// is cached between counts.
MatchCount CountMatchingFiles(FileSystem& fs, const std::string& directoryPath,
                              std::span<const std::string_view> masks);

// The count CountMatchingFiles makes, over entries met by a read made for something else.
class MatchCounter {
public:
    explicit MatchCounter(std::span<const std::string_view> masks);

    // Whether no mask can accept anything: the read need not be made for the count.
    bool empty() const { return masks_.empty(); }
    void Meet(std::string_view name);
    // What was counted, or nothing with `readError` when the read failed; nothing at all when
    // there was nothing to count.
    MatchCount Result(int readError) const;

private:
    std::vector<Mask> masks_;
    std::size_t count_ = 0;
};

bool IsDotOrDotDot(std::string_view name);

}  // namespace kestrava
