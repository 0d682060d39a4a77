// Small audio files with real tags, written into a TempDirectory by tools other than the tag
// reader under test (id3v2, sox, vorbiscomment, metaflac) or byte by byte.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "temp_directory.h"

namespace kestrava::testing {

// Whether a program of that name is on the PATH.
bool HasTool(std::string_view tool);

// A few silent MPEG audio frames and nothing else.
std::string MpegFrames();
// An ID3v2.3 tag holding the given frames: each a four-letter id followed by its raw body (the
// encoding byte, then the text), e.g. Id3v2Tag({{"TIT2", std::string("\0Title", 6)}}).
struct Id3v2Frame {
    std::string id;
    std::string body;
};
std::string Id3v2Tag(std::initializer_list<Id3v2Frame> frames);
// A mono 16-bit PCM wav; with a LIST/INFO chunk naming INAM and IART when either is non-empty.
std::string WavWithInfo(std::string_view title, std::string_view artist);
// The same wav with an "id3 " chunk holding `id3v2` (see Id3v2Tag) instead.
std::string WavWithId3Chunk(std::string_view id3v2);

// An MP4 (m4a) holding only the atoms that carry tags: ftyp, then moov/udta/meta/ilst with the
// title and artist items that are non-empty.
std::string Mp4WithTags(std::string_view title, std::string_view artist);

// MpegFrames tagged by the id3v2 tool: an ID3v1 tag only when `id3v1`, else an ID3v2 tag only.
void AddMpegTaggedByTool(TempDirectory& directory, std::string_view name, std::string_view title,
                         std::string_view artist, bool id3v1);
// Made by sox, tagged with vorbiscomment and metaflac (no tag written for empty values).
void AddOggVorbis(TempDirectory& directory, std::string_view name, std::string_view title,
                  std::string_view artist);
void AddFlac(TempDirectory& directory, std::string_view name, std::string_view title,
             std::string_view artist);

}  // namespace kestrava::testing
