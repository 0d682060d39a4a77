// Tags read with TagLib from the entries of one directory. Reading never changes a file: only
// regular files are opened (a symlink only when it leads to one), read-only, and the open never
// waits on a FIFO or a device.
#pragma once

#include <string>

#include "tags/tag_source.h"

namespace kestrava {

class TagLibTagSource : public TagSource {
public:
    // Opens the directory once; if it cannot be opened, no entry has tags.
    explicit TagLibTagSource(const std::string& directoryPath);
    // The entries of the directory open as `directoryFd`, through a descriptor of its own.
    explicit TagLibTagSource(int directoryFd);
    ~TagLibTagSource() override;
    TagLibTagSource(const TagLibTagSource&) = delete;
    TagLibTagSource& operator=(const TagLibTagSource&) = delete;

    bool Read(std::string_view name, EntryTags& tags) const override;

private:
    int directory_ = -1;
    int openError_ = 0;  // why the directory could not be opened
};

}  // namespace kestrava
