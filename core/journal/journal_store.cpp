/*
 * Keeps journals as files whose names carry the bookkeeping: sorted names give their age, and a
 * mark file beside a journal tells that its run was undone. No list is cached, so each lookup
 * reads the directory afresh. Begin creates a journal and then prunes old ones, NewestNotUndone
 * picks the run to undo next, and MarkUndone makes later lookups pass over it.
 */
#include "journal/journal_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

namespace kestrava {
namespace {

constexpr std::string_view kJournalSuffix = ".journal";
constexpr std::string_view kUndoneSuffix = ".undone";

// "20261215-074012-345": the time a run starts, UTC, in an order that sorts as text.
std::string TimeStamp() {
    // Seconds and milliseconds come from this one reading, so they cannot fall on different sides
    // of a second.
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    std::snprintf(text + length, sizeof text - length, "-%03d", static_cast<int>(millis));
    return text;
}

std::string WithoutSuffix(const std::string& path, std::string_view suffix) {
    return path.ends_with(suffix) ? path.substr(0, path.size() - suffix.size()) : path;
}

std::string UndoneMarkOf(const std::string& journalPath) {
    return WithoutSuffix(journalPath, kJournalSuffix) + std::string(kUndoneSuffix);
}

// The journals in `directory`, oldest first. Two runs started in the same millisecond differ
// by a "-2" after the time, which sorts after the name without it once the suffix is off.
std::vector<std::string> JournalsIn(const std::string& directory) {
    std::vector<std::string> stems;
    std::error_code error;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().native();
        if (name.ends_with(kJournalSuffix)) {
            stems.push_back(WithoutSuffix(entry.path().native(), kJournalSuffix));
        }
    }
    // Sorted without the suffix because '-' sorts before '.': with it, the "-2" journal would come
    // ahead of the first one of that millisecond.
    std::sort(stems.begin(), stems.end());
    for (std::string& stem : stems) {
        stem += kJournalSuffix;
    }
    return stems;
}

}  // namespace

std::string JournalStore::DefaultDirectory() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') {
        return std::string(state) + "/kestrava";
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.local/state/kestrava";
}

int JournalStore::Begin(const std::string& runDirectory, FileSystem& fs, JournalWriter& writer,
                        std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(directory_, error);
    if (error) {
        return error.value();
    }
    const std::string stem = directory_ + "/" + TimeStamp();
    // Starts as EEXIST so that the loop runs at least once. The first try uses the bare time,
    // later ones "-2" up to "-100"; any result other than EEXIST ends the search.
    int result = EEXIST;
    for (int attempt = 1; result == EEXIST && attempt <= 100; ++attempt) {
        path = stem;
        if (attempt > 1) {
            path += '-';
            path += std::to_string(attempt);
        }
        path += kJournalSuffix;
        result = writer.Create(fs, path, runDirectory);
    }
    if (result != 0) {
        path.clear();
        return result;
    }
    // Only after a successful start, so a failed one costs no old journal. The new journal counts
    // among those kept.
    RemoveAllButNewest();
    return 0;
}

// The journal goes before its mark: stopped in between, this leaves a lone mark, not an undone
// journal that looks open to undo.
void JournalStore::Remove(const std::string& path) {
    ::unlink(path.c_str());
    ::unlink(UndoneMarkOf(path).c_str());
}

std::string JournalStore::NewestNotUndone() const {
    const std::vector<std::string> journals = JournalsIn(directory_);
    for (auto journal = journals.rbegin(); journal != journals.rend(); ++journal) {
        if (::access(UndoneMarkOf(*journal).c_str(), F_OK) != 0) {
            return *journal;
        }
    }
    return {};
}

int JournalStore::MarkUndone(const std::string& path) {
    // The file stays empty, its existence being the mark. Without O_EXCL, marking a run twice
    // succeeds.
    const int fd = ::open(UndoneMarkOf(path).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return errno;
    }
    // errno is saved before close can overwrite it.
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

void JournalStore::RemoveAllButNewest() {
    const std::vector<std::string> journals = JournalsIn(directory_);
    // Keeps the subtraction below from reaching before the first element. With 53 journals the
    // three oldest go.
    if (journals.size() <= kKept) {
        return;
    }
    std::for_each(journals.begin(), journals.end() - kKept,
                  [this](const std::string& journal) { Remove(journal); });
}

}  // namespace kestrava
