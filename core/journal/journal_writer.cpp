#include "journal/journal_writer.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>

#include "journal/hex_bytes.h"
#include "journal/journal_line.h"
#include "journal/journal_tags.h"

namespace kestrava {

using namespace journal_tags;

namespace {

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
    std::string line(kFolder);
    line += std::to_string(up);
    line += ' ';
    line += ToHex(down);
    line += '\n';
    return line;
}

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
    header += ' ';
    header += std::to_string(kWrittenVersion);
    header += '\n';
    lines_ = 1;
    std::string line(kDirectory);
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

void JournalWriter::AppendLines(std::string& out, std::string_view lines) {
    for (std::size_t start = 0; start < lines.size();) {
        const std::size_t end = lines.find('\n', start);
        AppendCheckedLine(out, ++lines_, lines.substr(start, end - start));
        start = end + 1;
    }
}

int JournalWriter::Write(std::string_view lines, bool flush) {
    std::string checked;
    checked.reserve(done_.size() + lines.size() + 64);
    AppendLines(checked, done_);
    done_.clear();
    AppendLines(checked, lines);
    return WriteChecked(checked, flush);
}

int JournalWriter::WriteChecked(std::string_view checked, bool flush) {
    if (appendError_ != 0) {
        return appendError_;
    }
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
    // Each line checked as it is made: a batch of a large folder is held once, not twice.
    std::string lines;
    lines.reserve(done_.size() + plan.size() * 170);
    AppendLines(lines, done_);
    done_.clear();
    if (folder_ != written_) {
        AppendLines(lines, FolderLine(written_, folder_));
        written_ = folder_;
    }
    planned_.assign(plan.size(), kNoLine);
    std::string from;
    std::string line;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const PlannedRename& rename = plan[i];
        from.assign(rename.from);
        // An entry that vanished since it was read (another run renamed it) is not this run's
        // to rename, nor to undo.
        FileIdentity identity;
        if (rename.known != nullptr) {
            if (rename.known->error != 0) {
                continue;
            }
            identity = rename.known->identity;
        } else if (fs.Stat(handle, from.c_str(), identity) != 0) {
            continue;
        }
        planned_[i] = renameLines_++;
        line.clear();
        AppendIdentity(line, identity, volume_);
        line += ToHex(rename.from);
        line += ' ';
        line += ToHex(rename.to);
        AppendCheckedLine(lines, ++lines_, line);
    }
    return WriteChecked(lines);
}

void JournalWriter::EnterFolder(std::string_view path) {
    folder_.assign(path);
}

void JournalWriter::Renaming(std::size_t planned) {
    renaming_ = planned < planned_.size() ? planned_[planned] : kNoLine;
}

void JournalWriter::Renamed(std::size_t planned) {
    if (planned < planned_.size() && planned_[planned] != kNoLine) {
        done_ += kDone;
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
    std::string line = AboutRenameAtHand(kReserving);
    line += ToHex(name);
    line += '\n';
    return Write(line);
}

int JournalWriter::Reserved(std::string_view name, const FileIdentity& placeholder) {
    if (renaming_ == kNoLine) {
        return 0;
    }
    std::string line = AboutRenameAtHand(kPlaceholder);
    AppendIdentity(line, placeholder, volume_);
    line += placeholder.is_directory ? "d " : "f ";
    line += ToHex(name);
    line += '\n';
    return Write(line);
}

int JournalWriter::Linking(std::string_view) {
    return WriteLinkStep(kLinking);
}

int JournalWriter::Linked(std::string_view) {
    return WriteLinkStep(kLinked);
}

// A killed program loses no write: only a power cut could lose these lines, and flushing each
// would cost every entry a wait for the disk.
int JournalWriter::WriteLinkStep(std::string_view tag) {
    if (renaming_ == kNoLine) {
        return 0;
    }
    std::string line = AboutRenameAtHand(tag);
    line.back() = '\n';
    return Write(line, false);
}

int JournalWriter::Finish() {
    std::string line(kEnd);
    line += '\n';
    return Write(line);
}

}  // namespace kestrava
