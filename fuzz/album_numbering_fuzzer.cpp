// Runs the album numbering over random folders and checks what must hold whatever the names:
// a run over its own result renames nothing (with the same tags for the same files); a new name
// is never empty, never longer, never starts with '.' unless the name did, and is the end of the
// name (after "%20"), so no byte is added; a track is reported only for a name that lost one;
// the reason is None exactly when the default rule gives the same new name; the order of the
// names changes nothing.
//
// Input: a control byte (bit 0: the "%20" flag; bit 1: give tags; bit 2: the names are the rest
// of the input as text), then the folder as fuzz_folder.h reads it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_folder.h"
#include "fuzz_input.h"
#include "naming/album_numbering.h"
#include "naming/name_cleaning.h"

using fuzz_folder::Folder;
using fuzz_folder::FromText;
using fuzz_folder::FromTokens;
using fuzz_folder::MakeReal;
using fuzz_folder::Require;
using kestrava::AlbumTags;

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
