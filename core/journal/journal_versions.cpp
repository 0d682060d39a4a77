#include "journal/journal_versions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <utility>

#include "journal/hex_bytes.h"
#include "journal/journal_tags.h"

namespace kestrava {

using namespace journal_tags;

namespace {

template <typename Number>
bool ParseNumber(std::string_view text, Number& value, int base = 10) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return !text.empty() && error == std::errc{} && end == text.data() + text.size();
}

// An entry name of one directory: never a path, never "." or "..". A journal that names
// anything else was not written by a run and must not move files elsewhere.
bool IsEntryName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

// Splits `line` at single spaces into exactly `fields.size()` fields.
bool SplitFields(std::string_view line, std::span<std::string_view> fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const bool last = i + 1 == fields.size();
        const std::size_t space = line.find(' ');
        if ((space == std::string_view::npos) != last) {
            return false;
        }
        fields[i] = line.substr(0, space);
        line.remove_prefix(last ? line.size() : space + 1);
    }
    return true;
}

bool ParseName(std::string_view hex, std::string& name) {
    std::optional<std::string> bytes = FromHex(hex);
    if (!bytes || !IsEntryName(*bytes)) {
        return false;
    }
    name = std::move(*bytes);
    return true;
}

// "<device> <inode> <size> <mtime ns> <volume>" from five fields.
bool ParseIdentity(std::span<const std::string_view> fields, JournalEntry& entry) {
    entry.stamped = true;
    return ParseNumber(fields[0], entry.identity.device) &&
           ParseNumber(fields[1], entry.identity.inode) &&
           ParseNumber(fields[2], entry.identity.size) &&
           ParseNumber(fields[3], entry.identity.modified_ns) &&
           ParseNumber(fields[4], entry.volume, 16);
}

// The grammars of single lines, each shared by the versions that write that line.

// Version 1: "<device> <inode> <old> <new>"
bool ReadVersion1Rename(std::string_view text, RecordLine& line) {
    JournalEntry& entry = line.entry;
    std::string_view fields[4];
    return SplitFields(text, fields) && ParseNumber(fields[0], entry.identity.device) &&
           ParseNumber(fields[1], entry.identity.inode) && ParseName(fields[2], entry.oldName) &&
           ParseName(fields[3], entry.newName);
}

// "<device> <inode> <size> <mtime ns> <volume> <old> <new>"
bool ReadRename(std::string_view text, RecordLine& line) {
    std::string_view fields[7];
    return SplitFields(text, fields) && ParseIdentity(fields, line.entry) &&
           ParseName(fields[5], line.entry.oldName) && ParseName(fields[6], line.entry.newName);
}

// "<device> <inode> <size> <mtime ns> <volume> <d|f> <name>"
bool ReadPlaceholder(std::string_view text, RecordLine& line) {
    line.kind = RecordLine::Kind::Placeholder;
    JournalEntry& entry = line.entry;
    entry.record = JournalRecord::Placeholder;
    std::string_view fields[7];
    if (!SplitFields(text, fields) || !ParseIdentity(fields, entry) ||
        (fields[5] != "d" && fields[5] != "f")) {
        return false;
    }
    entry.identity.is_directory = fields[5] == "d";
    return ParseName(fields[6], entry.newName);
}

// "<name>"
bool ReadReserving(std::string_view text, RecordLine& line) {
    line.kind = RecordLine::Kind::Reserving;
    line.entry.record = JournalRecord::Placeholder;
    return ParseName(text, line.entry.newName);
}

// "<n> <rest>": from version 5 on, a step names the rename line it is about first.
template <LineGrammar rest>
bool NamingItsRename(std::string_view text, RecordLine& line) {
    const std::size_t space = text.find(' ');
    std::uint64_t n = 0;
    if (space == std::string_view::npos || !ParseNumber(text.substr(0, space), n)) {
        return false;
    }
    line.renameLine = n;
    return rest(text.substr(space + 1), line);
}

// "<n>": the step of the n-th rename line.
template <RecordLine::Kind kind>
bool ReadStep(std::string_view text, RecordLine& line) {
    line.kind = kind;
    std::uint64_t n = 0;
    if (!ParseNumber(text, n)) {
        return false;
    }
    line.renameLine = n;
    return true;
}

bool ReadEnd(std::string_view text, RecordLine& line) {
    line.kind = RecordLine::Kind::End;
    return text.empty();
}

// "<up> <path>": how many folders up, then the names down ("" or names joined by '/').
bool ReadFolder(std::string_view text, RecordLine& line) {
    line.kind = RecordLine::Kind::Folder;
    std::string_view fields[2];
    std::optional<std::string> path;
    if (!SplitFields(text, fields) || !ParseNumber(fields[0], line.up) ||
        !(path = FromHex(fields[1]))) {
        return false;
    }
    for (std::size_t start = 0; !path->empty() && start <= path->size();) {
        const std::size_t slash = std::min(path->find('/', start), path->size());
        line.down.push_back(path->substr(start, slash - start));
        if (!IsEntryName(line.down.back())) {
            return false;
        }
        start = slash + 1;
    }
    return true;
}

// The tagged lines of a version: those of the version before it, and `added`.
template <std::size_t Before, std::size_t Added>
constexpr std::array<TaggedLine, Before + Added> Plus(const std::array<TaggedLine, Before>& before,
                                                      const std::array<TaggedLine, Added>& added) {
    std::array<TaggedLine, Before + Added> lines{};
    std::copy(before.begin(), before.end(), lines.begin());
    std::copy(added.begin(), added.end(), lines.begin() + Before);
    return lines;
}

// The versions, each by the lines it knows.
constexpr std::array kVersion2Lines{TaggedLine{kPlaceholder, ReadPlaceholder}};
constexpr auto kVersion3Lines =
    Plus(kVersion2Lines, std::array{
                             TaggedLine{kReserving, ReadReserving},
                             TaggedLine{kDone, ReadStep<RecordLine::Kind::Done>},
                             TaggedLine{kEnd, ReadEnd},
                         });
constexpr auto kVersion4Lines = Plus(kVersion3Lines, std::array{TaggedLine{kFolder, ReadFolder}});
// Version 5 names the rename line in its reservations, and adds the link fallback's steps.
constexpr std::array kVersion5Lines{
    TaggedLine{kFolder, ReadFolder},
    TaggedLine{kReserving, NamingItsRename<ReadReserving>},
    TaggedLine{kPlaceholder, NamingItsRename<ReadPlaceholder>},
    TaggedLine{kDone, ReadStep<RecordLine::Kind::Done>},
    TaggedLine{kEnd, ReadEnd},
    TaggedLine{kLinking, ReadStep<RecordLine::Kind::Linking>},
    TaggedLine{kLinked, ReadStep<RecordLine::Kind::Linked>},
};

constexpr JournalVersion kVersions[] = {
    {.number = 1, .rename = ReadVersion1Rename},
    {.number = 2, .tagged = kVersion2Lines, .rename = ReadRename},
    {.number = 3, .tagged = kVersion3Lines, .rename = ReadRename},
    {.number = 4, .tagged = kVersion4Lines, .rename = ReadRename},
    {.number = 5,
     .checkedLines = true,
     .reservationsNameTheirRename = true,
     .tagged = kVersion5Lines,
     .rename = ReadRename},
    // Version 6 writes the lines of version 5, folders at once.
    {.number = 6,
     .checkedLines = true,
     .reservationsNameTheirRename = true,
     .foldersAtOnce = true,
     .tagged = kVersion5Lines,
     .rename = ReadRename},
};
static_assert(std::size(kVersions) > 0 &&
                  kVersions[std::size(kVersions) - 1].number == kWrittenVersion,
              "the writer writes the latest version");

}  // namespace

const JournalVersion* JournalVersionOf(std::string_view header) {
    for (const JournalVersion& version : kVersions) {
        if (header == std::string(kHeader) + ' ' + std::to_string(version.number)) {
            return &version;
        }
    }
    return nullptr;
}

bool ReadRecordLine(const JournalVersion& version, std::string_view text, RecordLine& line) {
    for (const TaggedLine& tagged : version.tagged) {
        if (text.starts_with(tagged.tag)) {
            return tagged.grammar(text.substr(tagged.tag.size()), line);
        }
    }
    return version.rename(text, line);
}

}  // namespace kestrava
