// Random folders for the fuzz targets of the folder-wide naming steps (the album numbering, the
// padding): names from the input's text or built from tokens that make track numbers,
// separators and titles that begin with digits, each with optional tags, made a folder the file
// system could hold.
//
// Input, after the control byte the target reads: either the text, one name a line, each line
// optionally followed by "\t" title "\t" artist "\t" track number; or a name count and, per
// name, a token count and tokens, then (with tags) a track number and where the title starts
// and ends within the name.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "naming/album_numbering.h"

namespace fuzz_folder {

using kestrava::AlbumTags;

inline constexpr std::string_view kTokens[] = {
    "0", "1",     "2",      "3",     "07",   "12",    "101",  "201", "1-",    "1.",
    "-", " ",     ".",      " - ",   ". ",   "_",     "CD",   "cd1", "Disc ", "Track ",
    "A", "B",     "H",      "A1",    "[",    "]",     "(",    ")",   "#",     "%20",
    "%", "Intro", "7 Days", "1984",  ",000", ".mp3",  ".MP3", "mp3", "\xff",  "\xd0\x9f",
    "a", "s",     "05",     "1-2-3", "3.5",  "2 + 2", "..",   "9",   "00",    "99",
};

inline void Print(const char* label, std::string_view name) {
    std::fprintf(stderr, "%s", label);
    for (const unsigned char c : name) {
        std::fprintf(stderr, "%02x", c);
    }
    std::fprintf(stderr, "\n");
}

inline void Require(bool holds, const char* what, std::string_view name, std::string_view newName) {
    if (holds) {
        return;
    }
    std::fprintf(stderr, "broken: %s\n", what);
    Print("name: ", name);
    Print("new:  ", newName);
    std::abort();
}

struct Folder {
    std::vector<std::string> names;
    std::vector<std::optional<AlbumTags>> tags;
};

inline std::string_view NextField(std::string_view& line) {
    const std::size_t tab = line.find('\t');
    const std::string_view field = line.substr(0, tab);
    line = tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
    return field;
}

inline Folder FromText(std::string_view text, bool withTags) {
    Folder folder;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        folder.names.emplace_back(NextField(line));
        std::optional<AlbumTags> tags;
        if (withTags && !line.empty()) {
            tags.emplace();
            tags->text.title = NextField(line);
            tags->text.artist = NextField(line);
            const std::string_view track = NextField(line);
            if (!track.empty()) {
                tags->trackNumber = static_cast<unsigned>(std::atoi(std::string(track).c_str()));
            }
        }
        folder.tags.push_back(std::move(tags));
    }
    return folder;
}

inline Folder FromTokens(Input& input, bool withTags) {
    Folder folder;
    const std::size_t count = input.Next() % 40;
    for (std::size_t i = 0; i < count && !input.empty(); ++i) {
        std::string name;
        const std::size_t parts = input.Next() % 7;
        for (std::size_t t = 0; t < parts; ++t) {
            name += kTokens[input.Next() % std::size(kTokens)];
        }
        std::optional<AlbumTags> tags;
        if (withTags && (input.Next() & 1) != 0) {
            tags.emplace();
            const std::uint8_t track = input.Next();
            if (track < 200) {
                tags->trackNumber = track % 20;
            }
            const std::size_t from = input.Next() % (name.size() + 1);
            const std::size_t to = input.Next() % (name.size() + 1);
            tags->text.title = name.substr(from, to > from ? to - from : 0);
        }
        folder.names.push_back(std::move(name));
        folder.tags.push_back(std::move(tags));
    }
    return folder;
}

// A folder as the file system holds it: names not empty, without '/' or NUL, each once, and
// given to the rule in byte order (each with its own tags).
inline void MakeReal(Folder& folder) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < folder.names.size(); ++i) {
        const std::string& name = folder.names[i];
        if (!name.empty() && name.find('/') == std::string::npos &&
            name.find('\0') == std::string::npos) {
            order.push_back(i);
        }
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return folder.names[a] < folder.names[b];
    });
    Folder real;
    for (const std::size_t i : order) {
        if (real.names.empty() || real.names.back() != folder.names[i]) {
            real.names.push_back(folder.names[i]);
            real.tags.push_back(folder.tags[i]);
        }
    }
    folder = std::move(real);
}

}  // namespace fuzz_folder
