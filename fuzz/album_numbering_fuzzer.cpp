// Runs the album numbering over random folders and checks what must hold whatever the names:
// a run over its own result renames nothing (with the same tags for the same files); a new name
// is never empty, never longer, never starts with '.' unless the name did, and is the end of the
// name (after "%20"), so no byte is added; a track is reported only for a name that lost one;
// the reason is None exactly when the default rule gives the same new name; the order of the
// names changes nothing.
//
// Input: a control byte (bit 0: the "%20" flag; bit 1: give tags; bit 2: the names are the rest
// of the input as text), then either the text, one name a line, each line optionally followed
// by "\t" title "\t" artist "\t" track number; or a name count and, per name, a token count and
// tokens chosen to build track numbers, separators and titles that begin with digits, then
// (with tags) a track number and where the title starts and ends within the name.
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
#include "naming/name_cleaning.h"

namespace {

using kestrava::AlbumTags;

constexpr std::string_view kTokens[] = {
    "0", "1",     "2",      "3",     "07",   "12",    "101",  "201", "1-",    "1.",
    "-", " ",     ".",      " - ",   ". ",   "_",     "CD",   "cd1", "Disc ", "Track ",
    "A", "B",     "H",      "A1",    "[",    "]",     "(",    ")",   "#",     "%20",
    "%", "Intro", "7 Days", "1984",  ",000", ".mp3",  ".MP3", "mp3", "\xff",  "\xd0\x9f",
    "a", "s",     "05",     "1-2-3", "3.5",  "2 + 2", "..",   "9",   "00",    "99",
};

void Print(const char* label, std::string_view name) {
    std::fprintf(stderr, "%s", label);
    for (const unsigned char c : name) {
        std::fprintf(stderr, "%02x", c);
    }
    std::fprintf(stderr, "\n");
}

void Require(bool holds, const char* what, std::string_view name, std::string_view newName) {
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

std::string_view NextField(std::string_view& line) {
    const std::size_t tab = line.find('\t');
    const std::string_view field = line.substr(0, tab);
    line = tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
    return field;
}

Folder FromText(std::string_view text, bool withTags) {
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

Folder FromTokens(Input& input, bool withTags) {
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
void MakeReal(Folder& folder) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    const std::uint8_t control = input.Next();
    const bool replaceEscapedSpaces = (control & 1) != 0;
    const kestrava::NamingChoices naming{.replaceEscapedSpaces = replaceEscapedSpaces};
    const bool withTags = (control & 2) != 0;
    Folder folder = (control & 4) != 0
                        ? FromText(std::string_view(reinterpret_cast<const char*>(data), size)
                                       .substr(std::min<std::size_t>(size, 1)),
                                   withTags)
                        : FromTokens(input, withTags);
    MakeReal(folder);

    const std::vector<std::string_view> names(folder.names.begin(), folder.names.end());
    const kestrava::AlbumNumbering once = kestrava::NumberAlbum(names, naming, folder.tags);
    Require(once.newNames.size() == names.size() && once.entries.size() == names.size(),
            "not one new name per name", {}, {});

    std::vector<std::string_view> newNames;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string_view name = names[i];
        const std::string_view newName = once.newNames[i];
        const std::string text = replaceEscapedSpaces
                                     ? kestrava::ReplaceAllOccurrences(name, "%20", " ")
                                     : std::string(name);
        Require(!newName.empty(), "an empty name", name, newName);
        Require(newName.size() <= name.size(), "a longer name", name, newName);
        Require(newName == name || std::string_view(text).ends_with(newName),
                "a byte added or changed", name, newName);
        Require(!newName.starts_with('.') || name.starts_with('.'), "a leading '.'", name, newName);
        const kestrava::AlbumEntry& entry = once.entries[i];
        Require(!entry.track || newName.size() < text.size(), "a track that was not removed", name,
                newName);
        Require((entry.reason == kestrava::AlbumReason::None) ==
                    (newName == kestrava::CleanFileName(name, naming)),
                "a reason that does not match the default rule", name, newName);
        newNames.push_back(newName);
    }

    // The order the names come in changes nothing.
    const std::vector<std::string_view> reversedNames(names.rbegin(), names.rend());
    const std::vector<std::optional<AlbumTags>> reversedTags(folder.tags.rbegin(),
                                                             folder.tags.rend());
    const kestrava::AlbumNumbering reversed =
        kestrava::NumberAlbum(reversedNames, naming, reversedTags);
    for (std::size_t i = 0; i < names.size(); ++i) {
        Require(reversed.newNames[names.size() - 1 - i] == newNames[i],
                "another order, another new name", names[i],
                reversed.newNames[names.size() - 1 - i]);
    }

    const kestrava::AlbumNumbering twice = kestrava::NumberAlbum(newNames, naming, folder.tags);
    for (std::size_t i = 0; i < newNames.size(); ++i) {
        Require(twice.newNames[i] == newNames[i], "a second run renamed", newNames[i],
                twice.newNames[i]);
    }
    return 0;
}
