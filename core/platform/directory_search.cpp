#include "platform/directory_search.h"

namespace kestrava {

bool IsDotOrDotDot(std::string_view name) {
    return name == "." || name == "..";
}

MatchCounter::MatchCounter(std::span<const std::string_view> masks) {
    for (const std::string_view mask : masks) {
        if (!mask.empty()) {
            masks_.emplace_back(mask);
        }
    }
}

void MatchCounter::Meet(std::string_view name) {
    if (IsDotOrDotDot(name)) {
        return;
    }
    for (const Mask& mask : masks_) {
        count_ += mask.Accepts(name) ? 1 : 0;
    }
}

MatchCount MatchCounter::Result(int readError) const {
    if (empty()) {
        return {};  // nothing was to be counted, so no read failed for it
    }
    // A read that fails part way counts nothing, as a search that cannot be made at all.
    return readError == 0 ? MatchCount{count_, 0} : MatchCount{0, readError};
}

MatchCount CountMatchingFiles(FileSystem& fs, const std::string& directoryPath,
                              std::span<const std::string_view> masks) {
    MatchCounter counter(masks);
    if (counter.empty()) {
        return {};
    }
    int handle = -1;
    if (const int error = fs.OpenDirectory(directoryPath, handle); error != 0) {
        return counter.Result(error);
    }
    const int error = fs.ListEntries(handle, [&](std::string_view name) { counter.Meet(name); });
    fs.CloseDirectory(handle);
    return counter.Result(error);
}

}  // namespace kestrava
