// Each version of the journal's format as a grammar of its record lines (the lines after the
// directory): what a line of that version says, read into one shape all versions share, which
// journal_entries.h gathers into entries. A new version is one more row in journal_versions.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "journal/journal.h"

namespace kestrava {

// What one record line says, whichever version wrote it.
struct RecordLine {
    enum class Kind : std::uint8_t {
        Rename,
        Folder,
        Reserving,
        Placeholder,
        Done,
        Linking,
        Linked,
        End,
    };
    Kind kind = Kind::Rename;
    // Rename, Reserving, Placeholder: the entry the line records, its folder not yet known.
    JournalEntry entry;
    // Done, Linking, Linked, and from version 5 on Reserving and Placeholder: the rename line
    // (from 0) the line is about.
    std::optional<std::uint64_t> renameLine;
    // Folder: how many folders up from the folder at hand, then the names down.
    std::size_t up = 0;
    std::vector<std::string> down;
};

// Reads a record line's text after its tag (the whole line where it has none); false when it
// is not a line that version writes.
using LineGrammar = bool (*)(std::string_view text, RecordLine& line);

struct TaggedLine {
    std::string_view tag;
    LineGrammar grammar;
};

struct JournalVersion {
    int number = 0;
    // Each line after the header ends in its checksum (journal_line.h).
    bool checkedLines = false;
    // Its "reserving" and "placeholder" lines name the rename line they are for; older versions
    // reserved for the renames to that name in their order.
    bool reservationsNameTheirRename = false;
    // Folders of a tree wrote their lines at once, each line with the folder it is about: an
    // announced reservation is given up only by a later line about its own folder.
    bool foldersAtOnce = false;
    // The lines that begin with a tag; any other line is a rename line.
    std::span<const TaggedLine> tagged = {};
    LineGrammar rename = nullptr;
};

// The version whose header line is `header`, or nullptr: no journal of ours.
const JournalVersion* JournalVersionOf(std::string_view header);

// Reads `text`, a record line of a journal of `version`, into `line`; false when that version
// writes no such line.
bool ReadRecordLine(const JournalVersion& version, std::string_view text, RecordLine& line);

}  // namespace kestrava
