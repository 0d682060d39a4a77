#include "journal.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "hex_bytes.h"
#include "journal_line.h"

namespace kestrava {
namespace {

constexpr std::string_view kHeaderVersion1 = "kestrava-journal 1";
constexpr std::string_view kHeaderVersion2 = "kestrava-journal 2";
constexpr std::string_view kHeaderVersion3 = "kestrava-journal 3";
constexpr std::string_view kHeaderVersion4 = "kestrava-journal 4";
constexpr std::string_view kHeader = "kestrava-journal 5";
constexpr std::string_view kFolderTag = "folder ";
constexpr std::string_view kDirectoryTag = "directory ";
constexpr std::string_view kPlaceholderTag = "placeholder ";
constexpr std::string_view kReservingTag = "reserving ";
constexpr std::string_view kLinkingTag = "linking ";
constexpr std::string_view kLinkedTag = "linked ";
constexpr std::string_view kDoneTag = "done ";
constexpr std::string_view kEnd = "end";
constexpr std::uint64_t kNoLine = ~std::uint64_t{0};

// Appends the number in decimal (base 10) or lowercase hexadecimal (base 16), then a space.
template <typename Number>
void AppendNumber(std::string& line, Number value, int base = 10) {
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, base);
    (void)error;  // 24 characters hold any 64-bit number
    line.append(digits, end);
    line += ' ';
}

// "<device> <inode> <size> <mtime ns> <volume> "
void AppendIdentity(std::string& line, const FileIdentity& identity, std::uint64_t volume) {
    AppendNumber(line, identity.device);
    AppendNumber(line, identity.inode);
    AppendNumber(line, identity.size);
    AppendNumber(line, identity.modified_ns);
    AppendNumber(line, volume, 16);
}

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

bool SplitFields(std::string_view line, std::span<std::string_view> fields);

// "<up> <path, hex>": how many folders up, then the names down ("" or names joined by '/').
bool ParseFolder(std::string_view line, std::size_t& up, std::vector<std::string>& down) {
    std::string_view fields[2];
    std::optional<std::string> path;
    if (!SplitFields(line, fields) || !ParseNumber(fields[0], up) || !(path = FromHex(fields[1]))) {
        return false;
    }
    for (std::size_t start = 0; !path->empty() && start <= path->size();) {
        const std::size_t slash = std::min(path->find('/', start), path->size());
        down.push_back(path->substr(start, slash - start));
        if (!IsEntryName(down.back())) {
            return false;
        }
        start = slash + 1;
    }
    return true;
}

// The "folder" line that leads from the folder `from` to the folder `to`.
std::string FolderLine(std::string_view from, std::string_view to) {
    // The longest stretch of whole names both begin with.
    std::size_t common = 0;
    for (std::size_t i = 0; i <= std::min(from.size(), to.size()); ++i) {
        const bool fromEnds = i == from.size() || from[i] == '/';
        const bool toEnds = i == to.size() || to[i] == '/';
        if (fromEnds && toEnds) {
            common = i;
        }
        if (i == from.size() || i == to.size() || from[i] != to[i]) {
            break;
        }
    }
    const std::string_view rest = from.substr(common);
    std::size_t up = static_cast<std::size_t>(std::count(rest.begin(), rest.end(), '/'));
    up += (common == 0 && !from.empty()) ? 1 : 0;
    std::string_view down = to.substr(common);
    if (!down.empty() && down.front() == '/') {
        down.remove_prefix(1);
    }
    std::string line(kFolderTag);
    line += std::to_string(up);
    line += ' ';
    line += ToHex(down);
    line += '\n';
    return line;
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

// Version 1: "<device> <inode> <old hex> <new hex>"
bool ParseVersion1Entry(std::string_view line, JournalEntry& entry) {
    std::string_view fields[4];
    return SplitFields(line, fields) && ParseNumber(fields[0], entry.identity.device) &&
           ParseNumber(fields[1], entry.identity.inode) && ParseName(fields[2], entry.oldName) &&
           ParseName(fields[3], entry.newName);
}

bool ParsePlaceholder(std::string_view line, JournalEntry& entry) {
    entry.record = JournalRecord::Placeholder;
    std::string_view fields[7];
    if (!SplitFields(line, fields) || !ParseIdentity(fields, entry) ||
        (fields[5] != "d" && fields[5] != "f")) {
        return false;
    }
    entry.identity.is_directory = fields[5] == "d";
    return ParseName(fields[6], entry.newName);
}

// "<n> <rest>": the rename line a line is about, from version 5 on.
bool SplitRenameLine(std::string_view& line, std::uint64_t& n) {
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || !ParseNumber(line.substr(0, space), n)) {
        return false;
    }
    line.remove_prefix(space + 1);
    return true;
}

bool ParseRename(std::string_view line, JournalEntry& entry) {
    std::string_view fields[7];
    return SplitFields(line, fields) && ParseIdentity(fields, entry) &&
           ParseName(fields[5], entry.oldName) && ParseName(fields[6], entry.newName);
}

// Gathers the entries of a journal's record lines, and ties each placeholder to the rename it
// reserved a name for and each "done", "linking" and "linked" line to its rename.
class EntryReader {
public:
    EntryReader(int version, Journal& journal) : version_(version), journal_(journal) {}

    bool Read(std::string_view line) {
        if (ended_) {
            return false;  // a run writes nothing after its end
        }
        if (version_ == 1) {
            JournalEntry entry;
            return ParseVersion1Entry(line, entry) && AddRename(std::move(entry));
        }
        if (line.starts_with(kPlaceholderTag)) {
            return ReadPlaceholder(line.substr(kPlaceholderTag.size()));
        }
        GiveUpAnnouncement();
        if (version_ == 2) {
            JournalEntry entry;
            return ParseRename(line, entry) && AddRename(std::move(entry));
        }
        if (version_ >= 4 && line.starts_with(kFolderTag)) {
            return ReadFolder(line.substr(kFolderTag.size()));
        }
        if (line.starts_with(kReservingTag)) {
            return ReadReserving(line.substr(kReservingTag.size()));
        }
        if (line.starts_with(kDoneTag)) {
            std::size_t rename = 0;
            if (!RenameOfLine(line.substr(kDoneTag.size()), rename)) {
                return false;
            }
            journal_.entries[rename].made = RenameMade::Made;
            return true;
        }
        if (version_ >= 5 && line.starts_with(kLinkingTag)) {
            std::size_t rename = 0;
            return RenameOfLine(line.substr(kLinkingTag.size()), rename) &&
                   (journal_.entries[rename].linking = true);
        }
        if (version_ >= 5 && line.starts_with(kLinkedTag)) {
            std::size_t rename = 0;
            return RenameOfLine(line.substr(kLinkedTag.size()), rename) &&
                   journal_.entries[rename].linking && (journal_.entries[rename].linked = true);
        }
        if (line == kEnd) {
            ended_ = true;
            return true;
        }
        JournalEntry entry;
        return ParseRename(line, entry) && AddRename(std::move(entry));
    }

    // Once every line is read: what the end of the run tells, passed on to the placeholders.
    void Finish() {
        journal_.ended = ended_;
        if (announced_ && !TakenByAnEarlierRename(*announced_)) {
            announced_->entry.announcedLast = true;
            AddPlaceholder(std::move(*announced_));
        }
        ForgetLinksToTakenNames();
        for (JournalEntry& entry : journal_.entries) {
            if (ended_ && entry.record == JournalRecord::Rename &&
                entry.made == RenameMade::Unknown) {
                entry.made = RenameMade::NotMade;
            }
        }
        for (const auto& [placeholder, rename] : reservedFor_) {
            journal_.entries[placeholder].oldName = journal_.entries[rename].oldName;
            journal_.entries[placeholder].made = journal_.entries[rename].made;
        }
    }

private:
    // A placeholder with the rename whose new name it reserved, where the journal names one.
    struct Reservation {
        JournalEntry entry;
        std::optional<std::size_t> rename;
    };

    // "<n>" of a "done", "linking" or "linked" line: the entry of the n-th rename line.
    bool RenameOfLine(std::string_view text, std::size_t& rename) const {
        std::uint64_t n = 0;
        if (!ParseNumber(text, n) || n >= renames_.size()) {
            return false;
        }
        rename = renames_[n];
        return true;
    }

    // Version 5 names the rename a reservation is for; it must be one of the folder at hand, to
    // that very name. Older versions reserved for the renames to a name in their order: the
    // first such rename not yet tied to a reservation.
    bool TieReservation(Reservation& reservation, std::string_view& text) {
        reservation.entry.folder = folder_;
        if (version_ < 5) {
            return true;
        }
        std::uint64_t n = 0;
        if (!SplitRenameLine(text, n) || n >= renames_.size()) {
            return false;
        }
        reservation.rename = renames_[n];
        return true;
    }
    bool NamesItsRename(const Reservation& reservation) const {
        if (!reservation.rename) {
            return true;
        }
        const JournalEntry& rename = journal_.entries[*reservation.rename];
        return rename.folder == reservation.entry.folder &&
               rename.newName == reservation.entry.newName;
    }

    bool ReadReserving(std::string_view text) {
        Reservation reservation;
        reservation.entry.record = JournalRecord::Placeholder;
        if (!TieReservation(reservation, text) || !ParseName(text, reservation.entry.newName) ||
            !NamesItsRename(reservation)) {
            return false;
        }
        announced_ = std::move(reservation);
        return true;
    }

    bool ReadPlaceholder(std::string_view text) {
        Reservation reservation;
        if (!TieReservation(reservation, text) || !ParsePlaceholder(text, reservation.entry) ||
            !NamesItsRename(reservation)) {
            return false;
        }
        // The placeholder a "reserving" line announced, now with its identity.
        const bool wasAnnounced = announced_ && announced_->rename == reservation.rename &&
                                  announced_->entry.folder == reservation.entry.folder &&
                                  announced_->entry.newName == reservation.entry.newName;
        if (wasAnnounced) {
            announced_.reset();
        }
        GiveUpAnnouncement();
        AddPlaceholder(std::move(reservation));
        return true;
    }

    // Anything but its placeholder after an announcement: the name was taken, and the
    // announcement given up with the rename it was for.
    void GiveUpAnnouncement() {
        if (!announced_) {
            return;
        }
        if (!announced_->rename) {
            const auto untied = untied_.find(Where(announced_->entry));
            if (untied != untied_.end() && !untied->second.empty()) {
                untied->second.erase(untied->second.begin());
            }
        }
        announced_.reset();
    }

    // A link to a name an earlier rename of the run had already made, or linked, was refused:
    // whatever bears that name is the earlier rename's file, never a second name of this one.
    void ForgetLinksToTakenNames() {
        std::unordered_set<std::string> taken;
        for (JournalEntry& entry : journal_.entries) {
            if (entry.record != JournalRecord::Rename) {
                continue;
            }
            std::string where = Where(entry);
            if (entry.linking && !entry.linked && taken.count(where) != 0) {
                entry.linking = false;
            }
            if (entry.made == RenameMade::Made || entry.linked) {
                taken.insert(std::move(where));
            }
        }
    }

    // Whether a rename before the reservation's was made to its name: the name was taken then,
    // and no placeholder of this reservation can bear it.
    bool TakenByAnEarlierRename(const Reservation& reservation) const {
        return std::any_of(
            journal_.entries.begin(), journal_.entries.end(), [&](const JournalEntry& entry) {
                return entry.record == JournalRecord::Rename && entry.made == RenameMade::Made &&
                       entry.folder == reservation.entry.folder &&
                       entry.newName == reservation.entry.newName;
            });
    }

    bool ReadFolder(std::string_view line) {
        std::size_t up = 0;
        std::vector<std::string> down;
        if (!ParseFolder(line, up, down)) {
            return false;
        }
        for (; up > 0; --up) {
            if (folder_ == 0) {
                return false;  // above the journal's directory
            }
            folder_ = journal_.folders[folder_].parent;
        }
        for (std::string& name : down) {
            const auto known = children_.try_emplace(Where(folder_, name), journal_.folders.size());
            if (known.second) {
                journal_.folders.push_back({folder_, std::move(name)});
            }
            folder_ = known.first->second;
        }
        return true;
    }

    // A name with its folder: the same name in two folders is two entries.
    static std::string Where(std::size_t folder, std::string_view name) {
        std::string where = std::to_string(folder);
        where += '/';
        where += name;
        return where;
    }
    static std::string Where(const JournalEntry& entry) {
        return Where(entry.folder, entry.newName);
    }

    bool AddRename(JournalEntry entry) {
        entry.folder = folder_;
        renames_.push_back(journal_.entries.size());
        if (version_ < 5) {
            untied_[Where(entry)].push_back(journal_.entries.size());
        }
        journal_.entries.push_back(std::move(entry));
        return true;
    }

    void AddPlaceholder(Reservation reservation) {
        if (!reservation.rename) {
            const auto untied = untied_.find(Where(reservation.entry));
            if (untied != untied_.end() && !untied->second.empty()) {
                reservation.rename = untied->second.front();
                untied->second.erase(untied->second.begin());
            }
        }
        if (reservation.rename) {
            journal_.entries[*reservation.rename].reserved = true;
            reservedFor_.emplace_back(journal_.entries.size(), *reservation.rename);
        }
        journal_.entries.push_back(std::move(reservation.entry));
    }

    int version_;
    Journal& journal_;
    bool ended_ = false;
    std::size_t folder_ = 0;                                 // the folder of the lines read now
    std::unordered_map<std::string, std::size_t> children_;  // folders by Where
    std::vector<std::size_t> renames_;                       // the entry of each rename line
    // Before version 5: by Where, the renames to that name no reservation was tied to yet.
    std::unordered_map<std::string, std::vector<std::size_t>> untied_;
    std::vector<std::pair<std::size_t, std::size_t>> reservedFor_;  // placeholder, rename
    std::optional<Reservation> announced_;  // a reservation not yet followed by its placeholder
};

}  // namespace

JournalWriter::~JournalWriter() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

int JournalWriter::Create(FileSystem& fs, const std::string& path, const std::string& directory) {
    fs_ = &fs;
    if (const int error = fs.CreateJournal(path, fd_, identity_); error != 0) {
        return error;
    }
    std::string header(kHeader);
    header += '\n';
    lines_ = 1;
    std::string line(kDirectoryTag);
    line += ToHex(directory);
    AppendCheckedLine(header, ++lines_, line);
    int error = fs.AppendToJournal(fd_, header);
    if (error == 0) {
        error = fs.FlushJournal(fd_);
    }
    if (error == 0) {
        error = fs.FlushDirectoryOf(path);
    }
    if (error != 0) {
        // Nothing has been renamed yet: a journal that never became durable is of no use.
        ::close(fd_);
        fd_ = -1;
        fs.RemoveJournal(path);
    }
    return error;
}

int JournalWriter::Write(std::string_view lines, bool flush) {
    if (appendError_ != 0) {
        return appendError_;
    }
    std::string checked;
    checked.reserve(done_.size() + lines.size() + (lines.size() / 16 + 4) * 9);
    for (const std::string_view text : {std::string_view(done_), lines}) {
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = text.find('\n', start);
            AppendCheckedLine(checked, ++lines_, text.substr(start, end - start));
            start = end + 1;
        }
    }
    done_.clear();
    appendError_ = fs_->AppendToJournal(fd_, checked);
    if (appendError_ == 0 && flush) {
        appendError_ = fs_->FlushJournal(fd_);
    }
    return appendError_;
}

int JournalWriter::Append(FileSystem& fs, int handle, std::span<const PlannedRename> plan) {
    planned_.clear();
    if (appendError_ != 0) {
        return appendError_;
    }
    // Without one the journal records 0, and undo relies on the rest of the identity.
    if (fs.VolumeIdentity(handle, volume_) != 0) {
        volume_ = 0;
    }
    std::string lines;
    lines.reserve(plan.size() * 160);
    if (folder_ != written_) {
        lines += FolderLine(written_, folder_);
        written_ = folder_;
    }
    planned_.assign(plan.size(), kNoLine);
    std::string from;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const PlannedRename& rename = plan[i];
        from.assign(rename.from);
        // An entry that vanished since it was read (another run renamed it) is not this run's
        // to rename, nor to undo.
        FileIdentity identity;
        if (fs.Stat(handle, from.c_str(), identity) != 0) {
            continue;
        }
        planned_[i] = renameLines_++;
        AppendIdentity(lines, identity, volume_);
        lines += ToHex(rename.from);
        lines += ' ';
        lines += ToHex(rename.to);
        lines += '\n';
    }
    return Write(lines);
}

void JournalWriter::EnterFolder(std::string_view path) {
    folder_.assign(path);
}

void JournalWriter::Renaming(std::size_t planned) {
    renaming_ = planned < planned_.size() ? planned_[planned] : kNoLine;
}

void JournalWriter::Renamed(std::size_t planned) {
    if (planned < planned_.size() && planned_[planned] != kNoLine) {
        done_ += kDoneTag;
        AppendNumber(done_, planned_[planned]);
        done_.back() = '\n';
    }
}

std::string JournalWriter::AboutRenameAtHand(std::string_view tag) const {
    std::string line(tag);
    AppendNumber(line, renaming_);
    return line;
}

// An entry that vanished before its line was written has none, and the fallbacks never get to
// a step for it: it is gone when they look. Should it be back, its steps go unrecorded as its
// rename does.

int JournalWriter::Reserving(std::string_view name) {
    if (renaming_ == kNoLine) {
        return 0;
    }
    std::string line = AboutRenameAtHand(kReservingTag);
    line += ToHex(name);
    line += '\n';
    return Write(line);
}

int JournalWriter::Reserved(std::string_view name, const FileIdentity& placeholder) {
    if (renaming_ == kNoLine) {
        return 0;
    }
    std::string line = AboutRenameAtHand(kPlaceholderTag);
    AppendIdentity(line, placeholder, volume_);
    line += placeholder.is_directory ? "d " : "f ";
    line += ToHex(name);
    line += '\n';
    return Write(line);
}

// A killed program loses no write: only a power cut could lose these lines, and flushing each
// would cost every entry a wait for the disk.
int JournalWriter::Linking(std::string_view) {
    if (renaming_ == kNoLine) {
        return 0;
    }
    std::string line = AboutRenameAtHand(kLinkingTag);
    line.back() = '\n';
    return Write(line, false);
}

int JournalWriter::Linked(std::string_view) {
    if (renaming_ == kNoLine) {
        return 0;
    }
    std::string line = AboutRenameAtHand(kLinkedTag);
    line.back() = '\n';
    return Write(line, false);
}

int JournalWriter::Finish() {
    std::string line(kEnd);
    line += '\n';
    return Write(line);
}

std::string Journal::PathOf(std::size_t folder) const {
    std::vector<std::string_view> names;
    for (; folder != 0; folder = folders[folder].parent) {
        names.push_back(folders[folder].name);
    }
    std::string path;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (!path.empty()) {
            path += '/';
        }
        path += *name;
    }
    return path;
}

JournalReadResult ReadJournal(const std::string& path, Journal& journal) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return {JournalProblem::SystemError, errno, 0};
    }
    std::ostringstream buffer;
    buffer << file.rdbuf();
    if (file.bad()) {
        return {JournalProblem::SystemError, errno, 0};
    }
    const std::string text = std::move(buffer).str();

    std::string_view rest = text;
    std::size_t lineNumber = 0;
    // Yields the next complete line; false at the end or at a last line without its end.
    const auto nextLine = [&](std::string_view& line) {
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) {
            return false;
        }
        ++lineNumber;
        line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        return true;
    };

    std::string_view line;
    if (!nextLine(line)) {
        return {JournalProblem::NotAJournal, 0, 0};
    }
    const int version = line == kHeader           ? 5
                        : line == kHeaderVersion4 ? 4
                        : line == kHeaderVersion3 ? 3
                        : line == kHeaderVersion2 ? 2
                        : line == kHeaderVersion1 ? 1
                                                  : 0;
    if (version == 0) {
        return {JournalProblem::NotAJournal, 0, 0};
    }
    journal.version = version;
    // From version 5 on, each line's text once its checksum agrees.
    const auto checkedLine = [&](std::string_view& text) {
        if (!nextLine(text)) {
            return false;
        }
        if (version >= 5) {
            const std::optional<std::string_view> checked = CheckedLineText(lineNumber, text);
            text = checked.value_or(std::string_view());
            return checked.has_value();
        }
        return true;
    };

    if (rest.find('\n') == std::string_view::npos) {
        return {JournalProblem::NoDirectory, 0, 0};
    }
    if (!checkedLine(line)) {
        return {JournalProblem::DamagedLine, 0, lineNumber};
    }
    std::optional<std::string> directory;
    if (!line.starts_with(kDirectoryTag) ||
        !(directory = FromHex(line.substr(kDirectoryTag.size()))) || directory->empty()) {
        return {JournalProblem::NoDirectory, 0, 0};
    }
    journal.directory = std::move(*directory);

    EntryReader reader(version, journal);
    while (!rest.empty()) {
        std::string_view record;
        if (rest.find('\n') == std::string_view::npos) {
            break;  // the last line, cut short
        }
        if (!checkedLine(record) || !reader.Read(record)) {
            // Lines are written whole before any of their renames: a damaged line that is not
            // the last was not written by a run, and nothing of such a journal is trusted.
            return {JournalProblem::DamagedLine, 0, lineNumber};
        }
    }
    reader.Finish();
    journal.endsInPartialLine = !rest.empty();
    journal.lines = lineNumber;
    return {};
}

}  // namespace kestrava
