#include "descriptor_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kestrava {

TagLib::ByteVector DescriptorStream::readBlock(unsigned long length) {
    // A damaged header may ask for far more than the file holds: never allocate past its end.
    const long available = std::max(size_ - position_, 0L);
    const auto wanted = static_cast<unsigned long>(available) < length
                            ? static_cast<unsigned int>(available)
                            : static_cast<unsigned int>(length);
    TagLib::ByteVector block(wanted, '\0');
    std::size_t done = 0;
    while (done < wanted) {
        const ssize_t got = ::pread(fd_, block.data() + done, wanted - done,
                                    static_cast<off_t>(position_) + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;  // an error or a file that shrank since: TagLib sees a short block
        }
        done += static_cast<std::size_t>(got);
    }
    block.resize(static_cast<unsigned int>(done));
    position_ += static_cast<long>(done);
    return block;
}

void DescriptorStream::seek(long offset, Position from) {
    const long base = from == Beginning ? 0 : from == Current ? position_ : size_;
    position_ = std::max(base + offset, 0L);
}

}  // namespace kestrava
