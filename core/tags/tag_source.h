// tags/ owns what a file's own tags say: the source the rules ask, its TagLib reading, and the
// tags the window remembers for a folder.
//
// Where the tag-aware cleaning learns an entry's own title and artist, and the album numbering
// its track number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrava {

// An entry's title and artist as UTF-8, each empty when the entry does not carry it, and its
// track number tag, 0 when it carries none.
struct EntryTags {
    std::string title;
    std::string artist;
    unsigned trackNumber = 0;
};

// Which tag, if any, kept digits at the front of an entry's new name.
enum class KeptBy : std::uint8_t { None, Title, Artist };

class TagSource {
public:
    virtual ~TagSource() = default;
    // Fills `tags` for the entry `name` of the run's directory; false when the entry has no
    // readable tags (not a regular file, not audio, damaged, gone...). Called from several
    // threads at once, for different names.
    virtual bool Read(std::string_view name, EntryTags& tags) const = 0;
};

}  // namespace kestrava
