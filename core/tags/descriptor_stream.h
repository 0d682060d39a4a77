// A read-only TagLib stream over an open file descriptor, so that TagLib reads exactly the file
// that was checked (no second lookup by name) and reads only the parts it asks for. TagLib asks
// for many small pieces close together (a header, then the tag, then a frame after it), so each
// read from the file fetches at least a block and later pieces inside it come from memory.
#pragma once

#include <taglib/tiostream.h>

namespace kestrava {

class DescriptorStream : public TagLib::IOStream {
public:
    // Borrows `fd`, which must stay open while the stream is used; `size` is the file's size.
    DescriptorStream(int fd, long size) : fd_(fd), size_(size) {}

    TagLib::FileName name() const override { return ""; }
    TagLib::ByteVector readBlock(unsigned long length) override;
    // Never writes: the stream is read-only and TagLib is never asked to save.
    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    void truncate(long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return true; }
    void seek(long offset, Position from = Beginning) override;
    long tell() const override { return position_; }
    long length() override { return size_; }

private:
    // Makes the bytes from `position_` on (up to `length` of them) the start of `window_`.
    void Fetch(unsigned long length);

    int fd_;
    long size_;
    long position_ = 0;
    TagLib::ByteVector window_;  // the bytes of the file from `windowStart_` on
    long windowStart_ = 0;
};

}  // namespace kestrava
