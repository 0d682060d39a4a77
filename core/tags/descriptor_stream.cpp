#include "tags/descriptor_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kestrava {

namespace {

// Enough for the usual tag at the front of a file, and for the tags and footers at its end.
constexpr unsigned long kBlockSize = 4096;

}  // namespace

void DescriptorStream::Fetch(unsigned long length) {
    // A damaged header may ask for far more than the file holds: never allocate past its end.
    const auto available = static_cast<unsigned long>(std::max(size_ - position_, 0L));
    const auto wanted =
        static_cast<unsigned int>(std::min(std::max(length, kBlockSize), available));
    window_.resize(wanted);
    windowStart_ = position_;
    std::size_t done = 0;
    while (done < wanted) {
        const ssize_t got = ::pread(fd_, window_.data() + done, wanted - done,
                                    static_cast<off_t>(position_) + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;  // an error or a file that shrank since: TagLib sees a short block
        }
        done += static_cast<std::size_t>(got);
    }
    window_.resize(static_cast<unsigned int>(done));
}

TagLib::ByteVector DescriptorStream::readBlock(unsigned long length) {
    const long windowEnd = windowStart_ + static_cast<long>(window_.size());
    const bool inWindow =
        position_ >= windowStart_ &&
        (position_ + static_cast<long>(length) <= windowEnd || windowEnd >= size_);
    if (!inWindow) {
        Fetch(length);
    }
    const auto offset = static_cast<unsigned int>(position_ - windowStart_);
    const unsigned int count =
        std::min(static_cast<unsigned int>(window_.size()) - std::min(offset, window_.size()),
                 static_cast<unsigned int>(std::min(length, 0xFFFFFFFFUL)));
    position_ += count;
    return window_.mid(offset, count);
}

void DescriptorStream::seek(long offset, Position from) {
    const long base = from == Beginning ? 0 : from == Current ? position_ : size_;
    position_ = std::max(base + offset, 0L);
}

}  // namespace kestrava
