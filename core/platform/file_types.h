// The five file types of the type list and the search masks behind them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kestrava {

// The entries of the type list ("mp3", "ogg", "wav", "все аудио", "все файлы"), in that order.
enum class FileType : std::uint8_t { Mp3, Ogg, Wav, AllAudio, AllFiles };

inline constexpr int kFileTypeCount = 5;
inline constexpr int kMasksPerType = 3;

// One row per file type, in the order of FileType; an empty mask stands for no search.
inline constexpr std::array<std::array<std::string_view, kMasksPerType>, kFileTypeCount>
    FileTypeMasks{{
        {"*.mp3", "", ""},
        {"*.ogg", "", ""},
        {"*.wav", "", ""},
        {"*.mp3", "*.ogg", "*.wav"},
        {"*.*", "", ""},
    }};

// The masks of one file type.
std::span<const std::string_view> MasksOf(FileType type);

// A search mask, examined once so that testing each of many names is cheap.
class Mask {
public:
    explicit Mask(std::string_view pattern);
    // See MaskAccepts.
    bool Accepts(std::string_view name) const;
    bool empty() const { return kind_ == Kind::Nothing; }

private:
    enum class Kind { Nothing, Everything, Suffix, Wildcard };
    Kind kind_;
    std::string pattern_;  // the suffix for Kind::Suffix, the whole mask for Kind::Wildcard
};

// Whether `mask` accepts the entry name `name`. "*.*" and "*" accept every name; otherwise '*'
// stands for any run of bytes and '?' for one byte, and the rest is compared ignoring ASCII case
// only ("Song.MP3" matches "*.mp3"; other bytes must be equal). An empty mask accepts nothing.
bool MaskAccepts(std::string_view mask, std::string_view name);

// The directory in which searches and renames take place, with one "/" after it (none is added
// where the path already ends in one, as the root does).
std::string DirectoryPath(std::string_view directory);

}  // namespace kestrava
