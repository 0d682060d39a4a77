#include "tags/taglib_tag_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <taglib/apetag.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tag.h>
#include <taglib/textidentificationframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <string>
#include <system_error>
#include <utility>

#include "tags/descriptor_stream.h"

namespace kestrava {
namespace {

enum class Format { Unknown, Mpeg, OggVorbis, OggOpus, Flac, Wav, Mp4 };

bool HasAt(const TagLib::ByteVector& head, unsigned int offset, const char* magic) {
    return head.containsAt(TagLib::ByteVector(magic), offset);
}

// The format by the file's first bytes, whatever its name says. TagLib 1.13 picks a format only
// by the extension, so the choice is made here and TagLib is asked for that format alone.
Format SniffFormat(const TagLib::ByteVector& head) {
    if (head.size() < 4) {
        return Format::Unknown;
    }
    if (HasAt(head, 0, "ID3")) {
        return Format::Mpeg;
    }
    if (HasAt(head, 0, "fLaC")) {
        return Format::Flac;
    }
    if (HasAt(head, 0, "RIFF") && HasAt(head, 8, "WAVE")) {
        return Format::Wav;
    }
    if (HasAt(head, 4, "ftyp")) {
        return Format::Mp4;
    }
    if (HasAt(head, 0, "OggS") && head.size() > 26) {
        // The first packet follows the page header (27 bytes) and its segment table.
        const unsigned int packet = 27 + static_cast<unsigned char>(head[26]);
        if (HasAt(head, packet, "\x01vorbis")) {
            return Format::OggVorbis;
        }
        if (HasAt(head, packet, "OpusHead")) {
            return Format::OggOpus;
        }
        return Format::Unknown;
    }
    // An MPEG audio frame sync: eleven set bits.
    if (static_cast<unsigned char>(head[0]) == 0xFF &&
        (static_cast<unsigned char>(head[1]) & 0xE0) == 0xE0) {
        return Format::Mpeg;
    }
    return Format::Unknown;
}

void Take(const TagLib::String& value, std::string& into) {
    if (value.isEmpty()) {
        return;
    }
    std::string utf8 = value.to8Bit(true);
    // A NUL ends the value as the tag's readers show it.
    if (const std::size_t nul = utf8.find('\0'); nul != std::string::npos) {
        utf8.resize(nul);
    }
    into = std::move(utf8);
}

// Fills what is still empty: a file may hold more than one tag, and the first one that has a
// value gives it.
void TakeFrom(const TagLib::Tag* tag, EntryTags& tags) {
    if (tag == nullptr) {
        return;
    }
    if (tags.title.empty()) {
        Take(tag->title(), tags.title);
    }
    if (tags.artist.empty()) {
        Take(tag->artist(), tags.artist);
    }
    if (tags.trackNumber == 0) {
        tags.trackNumber = tag->track();
    }
}

// An ID3v2 text frame may hold several values, separated by NULs, which title() and artist()
// join with spaces; the name can only hold one of them, the first.
TagLib::String FirstValue(const TagLib::ID3v2::Tag& tag, const char* frameId) {
    const TagLib::ID3v2::FrameListMap& frames = tag.frameListMap();
    const auto found = frames.find(TagLib::ByteVector(frameId));
    if (found == frames.end() || found->second.isEmpty()) {
        return {};
    }
    const TagLib::ID3v2::Frame* frame = found->second.front();
    if (const auto* text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frame)) {
        const TagLib::StringList values = text->fieldList();
        return values.isEmpty() ? TagLib::String() : values.front();
    }
    return frame->toString();
}

void TakeFromId3v2(const TagLib::ID3v2::Tag* tag, EntryTags& tags) {
    if (tag == nullptr) {
        return;
    }
    if (tags.title.empty()) {
        Take(FirstValue(*tag, "TIT2"), tags.title);
    }
    if (tags.artist.empty()) {
        Take(FirstValue(*tag, "TPE1"), tags.artist);
    }
    if (tags.trackNumber == 0) {
        // "5/12" gives 5.
        tags.trackNumber = tag->track();
    }
}

void ReadTags(TagLib::IOStream& stream, EntryTags& tags) {
    const TagLib::ByteVector head = stream.readBlock(64);
    stream.seek(0);
    // Audio properties are never read: only the tags are wanted.
    switch (SniffFormat(head)) {
        case Format::Unknown:
            return;
        case Format::Mpeg: {
            // In the order of tag(), which would ask each tag for each value twice.
            TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
            TakeFromId3v2(file.ID3v2Tag(), tags);
            TakeFrom(file.APETag(), tags);
            TakeFrom(file.ID3v1Tag(), tags);
            return;
        }
        case Format::OggVorbis: {
            const TagLib::Ogg::Vorbis::File file(&stream, false);
            TakeFrom(file.tag(), tags);
            return;
        }
        case Format::OggOpus: {
            const TagLib::Ogg::Opus::File file(&stream, false);
            TakeFrom(file.tag(), tags);
            return;
        }
        case Format::Flac: {
            const TagLib::FLAC::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
            TakeFrom(file.tag(), tags);
            return;
        }
        case Format::Wav: {
            // A wav file may carry an id3 chunk, an INFO chunk or both; the id3 chunk comes first.
            const TagLib::RIFF::WAV::File file(&stream, false);
            TakeFromId3v2(file.ID3v2Tag(), tags);
            TakeFrom(file.InfoTag(), tags);
            return;
        }
        case Format::Mp4: {
            const TagLib::MP4::File file(&stream, false);
            TakeFrom(file.tag(), tags);
            return;
        }
    }
}

// No descriptor to spare is no answer about the file's tags: taken for "no tags", it would change
// what the run decides. It ends the run with its reason instead.
void ThrowOnDescriptorShortage(int error, const char* name) {
    if (error == EMFILE || error == ENFILE) {
        throw std::system_error(error, std::generic_category(),
                                std::string("cannot open ") + name + " to read its tags");
    }
}

// Opens `name` for reading if it is (or a symlink leads to) a regular file; else -1. O_NONBLOCK
// keeps the open from waiting for a FIFO's writer or a device; O_NOATIME, allowed only to the
// file's owner, keeps even the access time as it was.
int OpenRegularFile(int directory, const char* name, long& size) {
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::openat(directory, name, kFlags | O_NOATIME);
    if (fd < 0 && errno == EPERM) {
        fd = ::openat(directory, name, kFlags);
    }
    if (fd < 0) {
        ThrowOnDescriptorShortage(errno, name);
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    size = static_cast<long>(status.st_size);
    return fd;
}

class ClosedOnExit {
public:
    explicit ClosedOnExit(int fd) : fd_(fd) {}
    ~ClosedOnExit() { ::close(fd_); }
    ClosedOnExit(const ClosedOnExit&) = delete;
    ClosedOnExit& operator=(const ClosedOnExit&) = delete;

private:
    int fd_;
};

}  // namespace

TagLibTagSource::TagLibTagSource(const std::string& directoryPath)
    : directory_(::open(directoryPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
      openError_(directory_ < 0 ? errno : 0) {}

TagLibTagSource::TagLibTagSource(int directoryFd)
    : directory_(::openat(directoryFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
      openError_(directory_ < 0 ? errno : 0) {}

TagLibTagSource::~TagLibTagSource() {
    if (directory_ >= 0) {
        ::close(directory_);
    }
}

bool TagLibTagSource::Read(std::string_view name, EntryTags& tags) const {
    tags = {};
    if (directory_ < 0) {
        ThrowOnDescriptorShortage(openError_, "the folder");
        return false;
    }
    long size = 0;
    const int fd = OpenRegularFile(directory_, std::string(name).c_str(), size);
    if (fd < 0) {
        return false;
    }
    const ClosedOnExit closer(fd);
    try {
        DescriptorStream stream(fd, size);
        ReadTags(stream, tags);
    } catch (const std::exception&) {
        // A file TagLib cannot cope with has no tags for us: the default rule applies to it.
        tags = {};
    }
    return !tags.title.empty() || !tags.artist.empty() || tags.trackNumber != 0;
}

}  // namespace kestrava
