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

// How much of a plan is held before it is written.
constexpr std::size_t kPlanBytesPerWrite = std::size_t{1} << 20;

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

JournalWriter::JournalWriter() : current_(std::make_unique<JournalPart>(*this, std::string())) {}

JournalWriter::~JournalWriter() {
    current_.reset();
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

int JournalWriter::Write(std::string_view folder, std::string_view lines) {
    std::string checked;
    checked.reserve(done_.size() + lines.size() + 64);
    AppendLines(checked, done_);
    done_.clear();
    AppendFolderLine(checked, folder);
    AppendLines(checked, lines);
    return WriteChecked(checked);
}

void JournalWriter::AppendFolderLine(std::string& out, std::string_view folder) {
    if (folder != written_) {
        AppendLines(out, FolderLine(written_, folder));
        written_ = folder;
    }
}

int JournalWriter::WriteChecked(std::string_view checked) {
    if (appendError_ != 0) {
        return appendError_;
    }
    appendError_ = fs_->AppendToJournal(fd_, checked);
    if (appendError_ == 0) {
        ++writes_;
    }
    return appendError_;
}

int JournalWriter::FlushUpTo(std::uint64_t written) {
    const std::lock_guard flushing(flushMutex_);
    std::uint64_t upTo = 0;
    {
        const std::lock_guard held(mutex_);
        if (appendError_ != 0) {
            return appendError_;
        }
        if (flushed_ >= written) {
            return 0;  // a flush that began after that write has ended
        }
        upTo = writes_;
    }
    const int error = fs_->FlushJournal(fd_);
    const std::lock_guard held(mutex_);
    if (error != 0) {
        if (appendError_ == 0) {
            appendError_ = error;
        }
        return appendError_;
    }
    flushed_ = upTo;
    return 0;
}

int JournalWriter::Append(FileSystem& fs, int handle, std::span<const PlannedRename> plan) {
    return current_->Append(fs, handle, plan);
}

void JournalWriter::EnterFolder(std::string_view path) {
    current_ = std::make_unique<JournalPart>(*this, std::string(path));
}

void JournalWriter::Renaming(std::size_t planned) {
    current_->Renaming(planned);
}

void JournalWriter::Renamed(std::size_t planned) {
    current_->Renamed(planned);
}

int JournalWriter::Reserving(std::string_view name) {
    return current_->Reserving(name);
}

int JournalWriter::Reserved(std::string_view name, const FileIdentity& placeholder) {
    return current_->Reserved(name, placeholder);
}

int JournalWriter::Linking(std::string_view name) {
    return current_->Linking(name);
}

int JournalWriter::Linked(std::string_view name) {
    return current_->Linked(name);
}

int JournalWriter::Finish() {
    std::uint64_t written = 0;
    {
        const std::lock_guard held(mutex_);
        std::string line(kEnd);
        line += '\n';
        if (const int error = Write(written_, line); error != 0) {
            return error;
        }
        written = writes_;
    }
    return FlushUpTo(written);
}

JournalPart::JournalPart(JournalWriter& writer, std::string folder)
    : writer_(writer), folder_(std::move(folder)), renaming_(0) {}

JournalPart::~JournalPart() = default;

std::unique_lock<std::mutex> JournalPart::Hold() {
    return std::unique_lock<std::mutex>(writer_.mutex_);
}

int JournalPart::Append(FileSystem& fs, int handle, std::span<const PlannedRename> plan) {
    // Read before the journal is held: on a share each read waits for the server.
    std::uint64_t volume = 0;
    if (fs.VolumeIdentity(handle, volume) != 0) {
        volume = 0;  // without one the journal records 0, and undo relies on the rest
    }
    std::vector<FileIdentity> identities(plan.size());
    std::vector<bool> present(plan.size(), false);
    std::string from;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const PlannedRename& rename = plan[i];
        // An entry that vanished since it was read (another run renamed it) is not this run's
        // to rename, nor to undo.
        if (rename.known != nullptr) {
            present[i] = rename.known->error == 0;
            identities[i] = rename.known->identity;
        } else {
            from.assign(rename.from);
            present[i] = fs.Stat(handle, from.c_str(), identities[i]) == 0;
        }
    }

    std::unique_lock held = Hold();
    volume_ = volume;
    planned_.clear();
    if (writer_.appendError_ != 0) {
        return writer_.appendError_;
    }
    // Each line checked as it is made, and a large folder's plan written in pieces of whole
    // lines: held whole, the plan of 100,000 entries took 17 MB.
    std::string lines;
    lines.reserve(writer_.done_.size() + std::min(plan.size() * 170, kPlanBytesPerWrite + 1024));
    writer_.AppendLines(lines, writer_.done_);
    writer_.done_.clear();
    writer_.AppendFolderLine(lines, folder_);
    planned_.assign(plan.size(), kNoLine);
    std::string line;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (!present[i]) {
            continue;
        }
        planned_[i] = writer_.renameLines_++;
        line.clear();
        AppendIdentity(line, identities[i], volume_);
        line += ToHex(plan[i].from);
        line += ' ';
        line += ToHex(plan[i].to);
        AppendCheckedLine(lines, ++writer_.lines_, line);
        if (lines.size() >= kPlanBytesPerWrite) {
            if (const int error = writer_.WriteChecked(lines); error != 0) {
                return error;
            }
            lines.clear();
        }
    }
    if (const int error = writer_.WriteChecked(lines); error != 0) {
        return error;
    }
    const std::uint64_t written = writer_.writes_;
    held.unlock();
    return writer_.FlushUpTo(written);
}

void JournalPart::Renaming(std::size_t planned) {
    renaming_ = planned < planned_.size() ? planned_[planned] : kNoLine;
}

void JournalPart::Renamed(std::size_t planned) {
    if (planned < planned_.size() && planned_[planned] != kNoLine) {
        const std::unique_lock held = Hold();
        std::string& done = writer_.done_;
        done += kDone;
        AppendNumber(done, planned_[planned]);
        done.back() = '\n';
    }
}

std::string JournalPart::AboutRenameAtHand(std::string_view tag) const {
    std::string line(tag);
    AppendNumber(line, renaming_);
    return line;
}

// An entry that vanished before its line was written has none, and the fallbacks never get to
// a step for it: it is gone when they look. Should it be back, its steps go unrecorded as its
// rename does.

int JournalPart::Reserving(std::string_view name) {
    if (renaming_ == kNoLine) {
        return 0;
    }
    std::string line = AboutRenameAtHand(kReserving);
    line += ToHex(name);
    line += '\n';
    return WriteDurably(line);
}

int JournalPart::Reserved(std::string_view name, const FileIdentity& placeholder) {
    if (renaming_ == kNoLine) {
        return 0;
    }
    std::string line = AboutRenameAtHand(kPlaceholder);
    AppendIdentity(line, placeholder, volume_);
    line += placeholder.is_directory ? "d " : "f ";
    line += ToHex(name);
    line += '\n';
    return WriteDurably(line);
}

// The flush waits for the disk without holding the journal, so that folders in flight write
// meanwhile and one flush takes all of their lines to disk.
int JournalPart::WriteDurably(std::string_view line) {
    std::uint64_t written = 0;
    {
        const std::unique_lock held = Hold();
        if (const int error = writer_.Write(folder_, line); error != 0) {
            return error;
        }
        written = writer_.writes_;
    }
    return writer_.FlushUpTo(written);
}

int JournalPart::Linking(std::string_view) {
    return WriteLinkStep(kLinking);
}

int JournalPart::Linked(std::string_view) {
    return WriteLinkStep(kLinked);
}

// A killed program loses no write: only a power cut could lose these lines, and flushing each
// would cost every entry a wait for the disk.
int JournalPart::WriteLinkStep(std::string_view tag) {
    if (renaming_ == kNoLine) {
        return 0;
    }
    const std::unique_lock held = Hold();
    std::string line = AboutRenameAtHand(tag);
    line.back() = '\n';
    return writer_.Write(folder_, line);
}

}  // namespace kestrava
