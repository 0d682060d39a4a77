#include "journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

#include "name_escaping.h"

namespace kestrava::cli {
namespace {

constexpr std::string_view kHeader = "kestrava-journal 1";
constexpr std::string_view kDirectoryTag = "directory ";

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// A new name in a directory only survives a power loss once the directory itself is flushed.
int SyncDirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string directory =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

// An entry name of one directory: never a path, never "." or "..". A journal that names
// anything else was not written by a run and must not move files elsewhere.
bool IsEntryName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

// "<device> <inode> <old hex> <new hex>"
bool ParseEntry(std::string_view line, JournalEntry& entry) {
    std::string_view fields[4];
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t space = line.find(' ');
        if ((space == std::string_view::npos) != (i == 3)) {
            return false;
        }
        fields[i] = line.substr(0, space);
        line.remove_prefix(i == 3 ? line.size() : space + 1);
    }
    std::optional<std::string> oldName = FromHex(fields[2]);
    std::optional<std::string> newName = FromHex(fields[3]);
    if (!ParseNumber(fields[0], entry.device) || !ParseNumber(fields[1], entry.inode) || !oldName ||
        !newName || !IsEntryName(*oldName) || !IsEntryName(*newName)) {
        return false;
    }
    entry.oldName = std::move(*oldName);
    entry.newName = std::move(*newName);
    return true;
}

}  // namespace

JournalWriter::~JournalWriter() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

int JournalWriter::Create(const std::string& path, const std::string& directory) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        return errno;
    }
    std::string header(kHeader);
    header += '\n';
    header += kDirectoryTag;
    header += ToHex(directory);
    header += '\n';
    int error = WriteAll(fd_, header);
    if (error == 0 && ::fsync(fd_) != 0) {
        error = errno;
    }
    if (error == 0) {
        error = SyncDirectoryOf(path);
    }
    if (error != 0) {
        // Nothing has been renamed yet: a journal that never became durable is of no use.
        ::unlink(path.c_str());
    }
    return error;
}

int JournalWriter::Append(FileSystem& fs, int handle, std::span<const PlannedRename> plan) {
    if (appendError_ != 0) {
        return appendError_;
    }
    std::string lines;
    lines.reserve(plan.size() * 96);
    std::string from;
    for (const PlannedRename& rename : plan) {
        from.assign(rename.from);
        // An entry that vanished since it was read keeps a zero identity, which no entry
        // matches: undo then leaves whatever bears its names alone.
        FileIdentity identity;
        fs.Stat(handle, from.c_str(), identity);
        lines += std::to_string(identity.device);
        lines += ' ';
        lines += std::to_string(identity.inode);
        lines += ' ';
        lines += ToHex(rename.from);
        lines += ' ';
        lines += ToHex(rename.to);
        lines += '\n';
    }
    appendError_ = WriteAll(fd_, lines);
    if (appendError_ == 0 && ::fdatasync(fd_) != 0) {
        appendError_ = errno;
    }
    return appendError_;
}

std::string ReadJournal(const std::string& path, Journal& journal) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::strerror(errno);
    }
    std::ostringstream buffer;
    buffer << file.rdbuf();
    if (file.bad()) {
        return std::strerror(errno);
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
    if (!nextLine(line) || line != kHeader) {
        return "not a kestrava journal (or one cut short before any rename)";
    }
    std::optional<std::string> directory;
    if (!nextLine(line) || !line.starts_with(kDirectoryTag) ||
        !(directory = FromHex(line.substr(kDirectoryTag.size()))) || directory->empty()) {
        return "the journal names no directory";
    }
    journal.directory = std::move(*directory);

    while (nextLine(line)) {
        JournalEntry entry;
        if (!ParseEntry(line, entry)) {
            // Lines are written whole before any of their renames: a damaged line that is not
            // the last was not written by a run, and nothing of such a journal is trusted.
            return "line " + std::to_string(lineNumber) + " is damaged";
        }
        journal.entries.push_back(std::move(entry));
    }
    journal.endsInPartialLine = !rest.empty();
    return {};
}

}  // namespace kestrava::cli
