/*
 * Makes audio fixtures in two ways. The string functions nest length-prefixed chunks or boxes from
 * the inside out, so that a container's size is counted from finished contents. The Add functions
 * run command-line tools through the shell on a scratch file, which AddByTools then renames within
 * the same directory. A command that exits with an error or a failed rename throws, so a caller
 * can ask HasTool first and skip the test.
 */
#include "tagged_audio.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace kestrava::testing {
namespace {

// Inside single quotes the shell takes everything but the quote itself literally. A quote
// therefore closes the string, adds an escaped quote and opens a new string: it's becomes
// 'it'\''s'.
std::string ShellQuoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

void Run(const std::string& command) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
        throw std::runtime_error("fixture command failed: " + command);
    }
}

// Lowest byte first: 16000 is 0x3E80, so four bytes come out as 80 3E 00 00. Bits above the
// requested bytes are dropped.
std::string LittleEndian(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return out;
}

std::string BigEndian32(std::uint32_t value) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
    return out;
}

// Seven bits to a byte, top bit clear, as ID3v2 stores its tag size: 300 is 2 * 128 + 44 and gives
// 00 00 02 2C. Values must stay below 2^28, as higher bits are lost.
std::string SynchSafe32(std::uint32_t value) {
    std::string out;
    for (int shift = 21; shift >= 0; shift -= 7) {
        out += static_cast<char>((value >> shift) & 0x7F);
    }
    return out;
}

std::string RiffChunk(std::string_view id, std::string_view body) {
    std::string chunk = std::string(id) + LittleEndian(static_cast<std::uint32_t>(body.size()), 4);
    chunk += body;
    // RIFF chunks start at even offsets. The pad byte is not counted in the size written above: a
    // 5-byte body stores 5 and takes 8 + 5 + 1 = 14 bytes.
    if (body.size() % 2 != 0) {
        chunk += '\0';
    }
    return chunk;
}

// Unlike a RIFF chunk, a box counts its own 8-byte header and gets no padding: a 5-byte payload
// stores 13.
std::string Mp4Box(std::string_view type, std::string_view payload) {
    return BigEndian32(static_cast<std::uint32_t>(8 + payload.size())) + std::string(type) +
           std::string(payload);
}

// An iTunes-style item: its value in a "data" atom of type 1 (UTF-8 text).
std::string Mp4TextItem(std::string_view type, std::string_view text) {
    // The zero word after the type is the locale. For "Title" the inner box is 8 + 8 + 5 = 21
    // bytes and the whole item 29.
    return Mp4Box(type, Mp4Box("data", BigEndian32(1) + BigEndian32(0) + std::string(text)));
}

// A mono 16-bit PCM wav with `tagChunks` after its samples.
std::string Wav(std::string_view tagChunks) {
    // PCM, one channel, 8000 Hz, 16 bits.
    const std::string format = LittleEndian(1, 2) + LittleEndian(1, 2) + LittleEndian(8000, 4) +
                               LittleEndian(16000, 4) + LittleEndian(2, 2) + LittleEndian(16, 2);
    // 1600 bytes are 800 samples of 16 bits, a tenth of a second of silence.
    const std::string chunks = RiffChunk("fmt ", format) +
                               RiffChunk("data", std::string(1600, '\0')) + std::string(tagChunks);
    // The 4 stands for "WAVE"; "RIFF" and the size field are left out. Without tag chunks that is
    // 4 + 24 + 1608 = 1636, in a file of 1644 bytes.
    return "RIFF" + LittleEndian(static_cast<std::uint32_t>(4 + chunks.size()), 4) + "WAVE" +
           chunks;
}

// Made under a plain scratch name by the tools, then given its real name.
template <typename Make>
void AddByTools(TempDirectory& directory, std::string_view name, Make make) {
    const std::string scratch = directory.PathOf("fixture.tmp");
    // The path arrives already quoted, so the commands append it as it is.
    make(ShellQuoted(scratch));
    if (std::rename(scratch.c_str(), directory.PathOf(name).c_str()) != 0) {
        throw std::runtime_error("cannot name fixture " + std::string(name));
    }
}

}  // namespace

bool HasTool(std::string_view tool) {
    return std::system(("command -v " + ShellQuoted(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string MpegFrames() {
    // MPEG-1 layer III, 128 kbit/s, 44.1 kHz: 417-byte frames.
    std::string frame("\xFF\xFB\x90\x64", 4);
    // 144 * 128000 / 44100 is 417.96, rounded down because the header's padding bit is clear.
    frame.resize(417, '\0');
    std::string frames;
    for (int i = 0; i < 4; ++i) {
        frames += frame;
    }
    return frames;
}

std::string Id3v2Tag(std::initializer_list<Id3v2Frame> frames) {
    std::string body;
    for (const Id3v2Frame& frame : frames) {
        // ID3v2.3 frame sizes are plain 32-bit numbers, unlike the synch-safe size of the whole
        // tag; mixing them up would show from 128 bytes on.
        body += frame.id + BigEndian32(static_cast<std::uint32_t>(frame.body.size()));
        body += std::string(2, '\0') + frame.body;
    }
    // The length 6 is needed because the literal holds NUL bytes. The tag size leaves out this
    // 10-byte header: one frame with a 6-byte body gives 16.
    return std::string("ID3\x03\x00\x00", 6) +
           SynchSafe32(static_cast<std::uint32_t>(body.size())) + body;
}

std::string WavWithId3Chunk(std::string_view id3v2) {
    return Wav(RiffChunk("id3 ", id3v2));
}

std::string WavWithInfo(std::string_view title, std::string_view artist) {
    std::string chunks;
    if (!title.empty() || !artist.empty()) {
        std::string info = "INFO";
        if (!title.empty()) {
            // The closing NUL belongs to the value and is counted: "Title" stores 6 and needs no
            // pad byte.
            info += RiffChunk("INAM", std::string(title) + '\0');
        }
        if (!artist.empty()) {
            info += RiffChunk("IART", std::string(artist) + '\0');
        }
        chunks += RiffChunk("LIST", info);
    }
    return Wav(chunks);
}

std::string Mp4WithTags(std::string_view title, std::string_view artist) {
    std::string items;
    if (!title.empty()) {
        items += Mp4TextItem("\xA9nam", title);
    }
    if (!artist.empty()) {
        // Split in two because a hex escape takes in all hex digits that follow, and the A of
        // "ART" is one.
        items += Mp4TextItem(
            "\xA9"
            "ART",
            artist);
    }
    const std::string handler =
        Mp4Box("hdlr", BigEndian32(0) + BigEndian32(0) + "mdirappl" + std::string(9, '\0'));
    // "meta" is a full atom: a version and flags come before its children.
    const std::string meta = Mp4Box("meta", BigEndian32(0) + handler + Mp4Box("ilst", items));
    return Mp4Box("ftyp", "M4A " + BigEndian32(0) + "M4A mp42isom") +
           Mp4Box("moov", Mp4Box("udta", meta));
}

void AddMpegTaggedByTool(TempDirectory& directory, std::string_view name, std::string_view title,
                         std::string_view artist, bool id3v1) {
    // Written under the scratch name AddByTools passes on, because id3v2 tags a file that is
    // already there.
    directory.AddFile("fixture.tmp", MpegFrames());
    AddByTools(directory, name, [&](const std::string& file) {
        Run(std::string("id3v2 ") + (id3v1 ? "-1" : "-2") + " -t " + ShellQuoted(title) + " -a " +
            ShellQuoted(artist) + " " + file);
    });
}

void AddOggVorbis(TempDirectory& directory, std::string_view name, std::string_view title,
                  std::string_view artist) {
    AddByTools(directory, name, [&](const std::string& file) {
        Run("sox -n -r 8000 -c 1 -t vorbis " + file + " synth 0.1 sine 440");
        std::string tags;
        if (!title.empty()) {
            tags += " -t " + ShellQuoted("TITLE=" + std::string(title));
        }
        if (!artist.empty()) {
            tags += " -t " + ShellQuoted("ARTIST=" + std::string(artist));
        }
        Run("vorbiscomment -w" + tags + " " + file);
    });
}

void AddFlac(TempDirectory& directory, std::string_view name, std::string_view title,
             std::string_view artist) {
    AddByTools(directory, name, [&](const std::string& file) {
        Run("sox -n -r 8000 -c 1 -t flac " + file + " synth 0.1 sine 440");
        if (!title.empty()) {
            Run("metaflac " + ShellQuoted("--set-tag=TITLE=" + std::string(title)) + " " + file);
        }
        if (!artist.empty()) {
            Run("metaflac " + ShellQuoted("--set-tag=ARTIST=" + std::string(artist)) + " " + file);
        }
    });
}

}  // namespace kestrava::testing
