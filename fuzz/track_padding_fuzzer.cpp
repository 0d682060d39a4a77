// Runs the padding over random folders and checks what must hold whatever the names: a run over
// its own result renames nothing (with the same tags for the same files); a new name differs
// from the name (after "%20") only in zeros in front of one run of digits, so nothing that
// follows the number changes and every number of the name keeps its value; a name is padded
// only where a track number is reported; the order of the names changes nothing.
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
#include "naming/name_cleaning.h"
#include "naming/track_padding.h"

using fuzz_folder::Folder;
using fuzz_folder::FromText;
using fuzz_folder::FromTokens;
using fuzz_folder::MakeReal;
using fuzz_folder::Require;
using kestrava::AlbumTags;
using kestrava::PadReason;

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The values of the name's runs of digits, each without its leading zeros ("0" for zeros only).
std::vector<std::string> NumbersOf(std::string_view name) {
    std::vector<std::string> numbers;
    for (std::size_t at = 0; at < name.size();) {
        if (!IsDigit(name[at])) {
            ++at;
            continue;
        }
        const std::size_t start = at;
        while (at < name.size() && IsDigit(name[at])) {
            ++at;
        }
        const std::string_view run = name.substr(start, at - start);
        const std::size_t first = run.find_first_not_of('0');
        numbers.emplace_back(first == std::string_view::npos ? "0" : run.substr(first));
    }
    return numbers;
}

// Whether `newName` is `text` with zeros added or taken away in front of one run of digits, and
// nothing else: the bytes before the change and all bytes after that run are the same.
bool OnlyZerosBeforeOneNumber(std::string_view text, std::string_view newName) {
    std::size_t start = 0;
    while (start < text.size() && start < newName.size() && text[start] == newName[start]) {
        ++start;
    }
    // The change begins at the front of the run of digits it stands in.
    while (start > 0 && IsDigit(text[start - 1])) {
        --start;
    }
    auto runEnd = [start](std::string_view name) {
        std::size_t end = start;
        while (end < name.size() && IsDigit(name[end])) {
            ++end;
        }
        return end;
    };
    const std::size_t textEnd = runEnd(text);
    const std::size_t newEnd = runEnd(newName);
    const std::string_view textRun = text.substr(start, textEnd - start);
    const std::string_view newRun = newName.substr(start, newEnd - start);
    const std::string_view shorter = textRun.size() < newRun.size() ? textRun : newRun;
    const std::string_view longer = textRun.size() < newRun.size() ? newRun : textRun;
    return text.substr(textEnd) == newName.substr(newEnd) && longer.ends_with(shorter) &&
           longer.substr(0, longer.size() - shorter.size()).find_first_not_of('0') ==
               std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    const std::uint8_t control = input.Next();
    const bool replaceEscapedSpaces = (control & 1) != 0;
    const kestrava::NamingChoices naming{.replaceEscapedSpaces = replaceEscapedSpaces, .pad = true};
    const bool withTags = (control & 2) != 0;
    Folder folder = (control & 4) != 0
                        ? FromText(std::string_view(reinterpret_cast<const char*>(data), size)
                                       .substr(std::min<std::size_t>(size, 1)),
                                   withTags)
                        : FromTokens(input, withTags);
    MakeReal(folder);

    const std::vector<std::string_view> names(folder.names.begin(), folder.names.end());
    const kestrava::TrackPadding once = kestrava::PadTrackNumbers(names, naming, folder.tags);
    Require(once.newNames.size() == names.size() && once.entries.size() == names.size(),
            "not one new name per name", {}, {});

    std::vector<std::string_view> newNames;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string_view name = names[i];
        const std::string_view newName = once.newNames[i];
        const std::string text = replaceEscapedSpaces
                                     ? kestrava::ReplaceAllOccurrences(name, "%20", " ")
                                     : std::string(name);
        const kestrava::PadEntry& entry = once.entries[i];
        Require(!newName.empty(), "an empty name", name, newName);
        Require(!newName.starts_with('.') || name.starts_with('.'), "a leading '.'", name, newName);
        Require(newName == name || OnlyZerosBeforeOneNumber(text, newName),
                "more changed than the zeros in front of a number", name, newName);
        Require(NumbersOf(newName) == NumbersOf(newName == name ? name : text),
                "a number lost or changed", name, newName);
        Require((entry.reason == PadReason::Padded) == (newName != text && newName != name),
                "padded without saying so, or said so without padding", name, newName);
        Require(entry.track.has_value() ==
                    (entry.reason == PadReason::Padded || entry.reason == PadReason::AtWidth),
                "a track reported for a name not padded", name, newName);
        newNames.push_back(newName);
    }

    // The order the names come in changes nothing.
    const std::vector<std::string_view> reversedNames(names.rbegin(), names.rend());
    const std::vector<std::optional<AlbumTags>> reversedTags(folder.tags.rbegin(),
                                                             folder.tags.rend());
    const kestrava::TrackPadding reversed =
        kestrava::PadTrackNumbers(reversedNames, naming, reversedTags);
    for (std::size_t i = 0; i < names.size(); ++i) {
        Require(reversed.newNames[names.size() - 1 - i] == newNames[i],
                "another order, another new name", names[i],
                reversed.newNames[names.size() - 1 - i]);
    }

    const kestrava::TrackPadding twice = kestrava::PadTrackNumbers(newNames, naming, folder.tags);
    for (std::size_t i = 0; i < newNames.size(); ++i) {
        Require(twice.newNames[i] == newNames[i], "a second run renamed", newNames[i],
                twice.newNames[i]);
    }
    return 0;
}
