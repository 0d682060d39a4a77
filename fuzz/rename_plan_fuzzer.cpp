// Runs the real rename run over random listings in memory, with faults injected into the file
// system's answers, and checks what must hold whatever the names and the faults: no file is
// lost, duplicated or replaced, each entry is met once however many masks accept it and gets
// exactly one outcome, and the report tells exactly what happened to the directory.
//
// Input: a file type or a set of overlapping masks, whether the directory ignores letter case
// (as FAT and exFAT do), the "%20" flag, how often faults strike, whether some names are left out
// and whether (and when) the run is stopped, a list of names built from tokens chosen to collide
// (clutter, dots, case variants of extensions, "%20"), then one byte per file system call
// deciding whether that call fails.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "naming/case_folding.h"
#include "naming/name_cleaning.h"
#include "platform/directory_search.h"
#include "platform/file_types.h"
#include "platform/memory_file_system.h"
#include "run/batch_rename.h"

namespace {

using kestrava::FileIdentity;
using kestrava::MemoryFileSystem;

constexpr int kDoneButEIO = -1;

void Print(std::string_view name) {
    std::fputc('\'', stderr);
    for (const unsigned char c : name) {
        std::fprintf(stderr, c >= 0x20 && c < 0x7f ? "%c" : "\\x%02x", c);
    }
    std::fputc('\'', stderr);
}

// What the failing run looked like, printed before aborting.
std::function<void()> describeRun;

[[noreturn]] void Fail(const char* what, std::string_view name) {
    std::fprintf(stderr, "broken: %s; entry: ", what);
    Print(name);
    std::fprintf(stderr, "\n");
    if (describeRun) {
        describeRun();
    }
    std::abort();
}

void Require(bool holds, const char* what, std::string_view name = {}) {
    if (!holds) {
        Fail(what, name);
    }
}

constexpr std::string_view kTokens[] = {
    "0",
    "1",
    "2",
    "9",
    " ",
    "#",
    "_",
    "-",
    ".",
    "..",
    "%20",
    "%2",
    "%",
    "20",
    "a",
    "A",
    "b",
    "Intro",
    ".mp3",
    ".MP3",
    ".Mp3",
    ".ogg",
    ".OGG",
    ".wav",
    ".txt",
    "mp3",
    "\xff",
    "\xd0\x9f",
    "\n",
    "\x1b[",
    "\xe2\x80\xae",
    "*",
};

// Masks that accept some entries twice or more: an entry must still be met once.
constexpr std::string_view kOverlappingMasks[][3] = {
    {"*.mp3", "*.MP3", ""},
    {"*3", "0*", "*.mp3"},
    {"*", "*.*", "?*"},
};

// Passes every call to the memory directory, except those the script makes fail. An injected
// failure changes nothing, as a refused system call does, except two that real systems show: an
// old name that vanished (another program removed it) and an unlink that was done but answered
// with an error (seen on network and FUSE file systems). Notes the placeholders the last resort
// creates, the only entries a replacing rename may land on.
class FaultyFileSystem final : public kestrava::FileSystem {
public:
    FaultyFileSystem(MemoryFileSystem& inner, Input& script, std::uint8_t rate)
        : inner_(inner), script_(script), rate_(rate) {}

    std::vector<std::vector<std::string>> listings;  // names each read yielded, or none if failed
    int failedReads = 0;
    bool injected = false;

    int OpenDirectory(const std::string& path, int& handle) override {
        return inner_.OpenDirectory(path, handle);
    }
    void CloseDirectory(int handle) override { inner_.CloseDirectory(handle); }

    int ListEntries(int handle, const kestrava::EntryVisitor& visit) override {
        const int error = Pick({EIO, ENOMEM});
        std::vector<std::string> seen;
        std::size_t allowed = error == 0 ? SIZE_MAX : script_.Next() % 8;
        inner_.ListEntries(handle, [&](std::string_view name) {
            if (allowed > 0) {
                --allowed;
                seen.emplace_back(name);
                visit(name);
            }
        });
        listings.push_back(error == 0 ? seen : std::vector<std::string>{});
        failedReads += error != 0 ? 1 : 0;
        return error;
    }

    int RenameNoReplace(int handle, const char* from, const char* to) override {
        undoing_ = false;
        const int error = Pick({EINVAL, ENOSYS, EOPNOTSUPP, EACCES, EIO, EROFS, EBUSY});
        return error != 0 ? error : inner_.RenameNoReplace(handle, from, to);
    }

    int Link(int handle, const char* from, const char* to) override {
        const int error = Pick({EPERM, EMLINK, EOPNOTSUPP, ENOSYS, EACCES, EIO, EXDEV});
        return error != 0 ? error : inner_.Link(handle, from, to);
    }

    int Unlink(int handle, const char* name) override {
        const int error = Pick({ENOENT, kDoneButEIO, EACCES, EIO, EROFS, EBUSY});
        // What the run does next to find out where the file stands and put the link back is
        // left to succeed. Were that to fail too, the file would keep two names (which these
        // checks cannot tell from a duplicate) or the run could not know whether it moved.
        undoing_ = error != 0;
        if (error == ENOENT || error == kDoneButEIO) {
            inner_.Unlink(handle, name);
            return error == ENOENT ? ENOENT : EIO;
        }
        return error != 0 ? error : inner_.Unlink(handle, name);
    }

    // Left to succeed, as the look-ups that follow a failed unlink are.
    int LinkCount(int handle, const char* name, std::uint64_t& links) override {
        return inner_.LinkCount(handle, name, links);
    }

    int RenameReplacing(int handle, const char* from, const char* to) override {
        FileIdentity target;
        Require(inner_.Stat(handle, to, target) != 0 || placeholders.count(target.inode) != 0,
                "a replacing rename was asked for over an entry that is not its placeholder", to);
        const int error = Pick({EACCES, EIO, EROFS});
        return error != 0 ? error : inner_.RenameReplacing(handle, from, to);
    }

    int Stat(int handle, const char* name, FileIdentity& identity) override {
        const int error = Pick({EIO, EACCES});
        return error != 0 ? error : inner_.Stat(handle, name, identity);
    }

    int CreateExclusive(int handle, const char* name, bool directory) override {
        if (const int error = Pick({EACCES, EIO, ENOSPC}); error != 0) {
            return error;
        }
        const int error = inner_.CreateExclusive(handle, name, directory);
        FileIdentity created;
        if (error == 0 && inner_.Stat(handle, name, created) == 0) {
            placeholders.insert(created.inode);
            placeholderNames.emplace(name);
        }
        return error;
    }

    int RemoveDirectory(int handle, const char* name) override {
        const int error = Pick({EACCES, EIO});
        return error != 0 ? error : inner_.RemoveDirectory(handle, name);
    }

    std::set<ino_t> placeholders;
    std::set<std::string> placeholderNames;

private:
    int Pick(std::initializer_list<int> errors) {
        if (rate_ == 0 || undoing_ || script_.empty()) {
            return 0;
        }
        const std::uint8_t roll = script_.Next();
        if (roll >= rate_) {
            return 0;
        }
        injected = true;
        return *(errors.begin() + roll % errors.size());
    }

    MemoryFileSystem& inner_;
    Input& script_;
    std::uint8_t rate_;
    bool undoing_ = false;
};

// A progress bar that, like the window's, holds its position within its range.
class CheckingObserver final : public kestrava::RunObserver {
public:
    // Answers "stop" to the question after `questionsBeforeStop` others; never when negative.
    explicit CheckingObserver(int questionsBeforeStop)
        : questionsBeforeStop_(questionsBeforeStop) {}

    bool StopRequested() override {
        Require(!stopAnswered, "asked again after a stop");
        if (questionsBeforeStop_ >= 0 && questionsAnsweredNo == std::size_t(questionsBeforeStop_)) {
            stopAnswered = true;
            return true;
        }
        ++questionsAnsweredNo;
        return false;
    }
    void SetMaximum(std::size_t maximum) override {
        maximum_ = maximum;
        position_ = std::min(position_, maximum_);
    }
    void SetPosition(std::size_t position) override {
        position_ = position;
        Require(position_ <= maximum_, "the position went beyond the maximum");
    }

    std::size_t questionsAnsweredNo = 0;
    bool stopAnswered = false;

private:
    int questionsBeforeStop_;
    std::size_t maximum_ = 0;
    std::size_t position_ = 0;
};

bool IsUnusable(std::string_view name) {
    return name.empty() || name == "." || name == "..";
}

std::vector<ino_t> Inodes(const std::map<std::string, FileIdentity>& entries) {
    std::vector<ino_t> inodes;
    for (const auto& entry : entries) {
        inodes.push_back(entry.second.inode);
    }
    std::sort(inodes.begin(), inodes.end());
    return inodes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    const std::uint8_t kind = input.Next();
    const auto type = static_cast<kestrava::FileType>(kind % kestrava::kFileTypeCount);
    const bool foldsCase = ((kind / kestrava::kFileTypeCount) & 1) != 0;
    const std::size_t maskSet =
        (kind / kestrava::kFileTypeCount / 2) % (std::size(kOverlappingMasks) + 1);
    const std::uint8_t options = input.Next();
    const bool replaceEscapedSpaces = (options & 1) != 0;
    // Faults strike one call in eight, one in two, or never.
    const std::uint8_t rate = (options & 6) == 0 ? 0 : (options & 6) == 2 ? 32 : 128;
    const bool leaveSomeOut = (options & 8) != 0;
    const int questionsBeforeStop = (options & 16) != 0 ? options >> 5 : -1;

    MemoryFileSystem memory;
    if (foldsCase) {
        memory.FoldCase();
    }
    const std::size_t nameCount = input.Next() % 48;
    for (std::size_t i = 0; i < nameCount && !input.empty(); ++i) {
        const std::uint8_t shape = input.Next();
        std::string name;
        for (std::size_t t = 0; t < shape % 8u; ++t) {
            name += kTokens[input.Next() % std::size(kTokens)];
        }
        if (name.empty() || IsUnusable(name) || memory.Contains(name)) {
            continue;
        }
        (shape & 0x80) != 0 ? memory.AddDirectory(name) : memory.AddFile(name);
    }
    kestrava::RunChoices choices{.naming = {.replaceEscapedSpaces = replaceEscapedSpaces}};
    if (leaveSomeOut) {
        // Every other name, and one that is not in the directory at all.
        bool leave = true;
        for (const auto& entry : memory.entries()) {
            if (leave) {
                choices.leftOut.push_back(entry.first);
            }
            leave = !leave;
        }
        choices.leftOut.emplace_back("01 absent.mp3");
    }
    const std::set<std::string> leftOut(choices.leftOut.begin(), choices.leftOut.end());
    const std::map<std::string, FileIdentity> before = memory.entries();

    FaultyFileSystem fs(memory, input, rate);
    CheckingObserver observer(questionsBeforeStop);
    const std::span<const std::string_view> masks =
        maskSet == 0 ? kestrava::MasksOf(type)
                     : std::span<const std::string_view>(kOverlappingMasks[maskSet - 1]);
    const kestrava::RunReport report =
        kestrava::RenameBatch(fs, "/music", masks, choices, observer);

    describeRun = [&] {
        std::fprintf(stderr, "before:");
        for (const auto& [name, identity] : before) {
            std::fprintf(stderr, " ");
            Print(name);
            std::fprintf(stderr, "=%lu", static_cast<unsigned long>(identity.inode));
        }
        std::fprintf(stderr, "\nafter: ");
        for (const auto& [name, identity] : memory.entries()) {
            std::fprintf(stderr, " ");
            Print(name);
            std::fprintf(stderr, "=%lu", static_cast<unsigned long>(identity.inode));
        }
        std::fprintf(stderr, "\nreport:\n");
        for (std::size_t i = 0; i < report.size(); ++i) {
            std::fprintf(stderr, "  ");
            Print(report[i].name);
            std::fprintf(stderr, " -> ");
            Print(report[i].newName);
            std::fprintf(stderr, ": outcome %d reason %d error %d\n",
                         static_cast<int>(report[i].outcome), static_cast<int>(report[i].reason),
                         report[i].error);
        }
    };

    // Nothing lost, nothing duplicated: every file is still there under exactly one name. (An
    // entry that "vanished" was only one of two names of its file, so this holds throughout.)
    // A placeholder of the last resort that a failed rename could not remove again is an empty
    // entry of the run's own, no file of anyone's.
    std::map<std::string, FileIdentity> after;
    for (const auto& entry : memory.entries()) {
        if (fs.placeholders.count(entry.second.inode) == 0) {
            after.insert(entry);
        }
    }
    Require(Inodes(before) == Inodes(after), "the set of files changed");
    Require(report.renamed() + report.alreadyClean() + report.notRenamed() + report.leftOut() +
                    report.notReached() + report.mayBeRefused() ==
                report.size(),
            "the totals do not add up");
    // One question per entry until the stop; what follows the stop is all not reached.
    Require(report.stopped() == observer.stopAnswered, "a stop went unreported");
    Require(report.size() - report.notReached() == observer.questionsAnsweredNo,
            "an entry was reached without asking, or not reached without a stop");
    for (std::size_t i = 0; i < report.size(); ++i) {
        const bool notReached = report[i].outcome == kestrava::Outcome::NotReached;
        Require(notReached == (i >= observer.questionsAnsweredNo),
                "an entry after the stop was reached", report[i].name);
    }

    // Replaying the report over the directory as it was must give the directory as it is: the
    // report hides nothing, and each rename found its new name free at that moment (as the
    // directory compares names).
    std::map<std::string, FileIdentity> replay = before;
    const auto sameName = [&](const std::string& a, const std::string& b) {
        return foldsCase ? kestrava::FoldedCase(a) == kestrava::FoldedCase(b) : a == b;
    };
    const auto holds = [&](const std::string& name) {
        return std::any_of(replay.begin(), replay.end(),
                           [&](const auto& entry) { return sameName(entry.first, name); });
    };
    // A placeholder that a failed rename could not remove again may hold a name too.
    const auto mayHold = [&](const std::string& name) {
        return holds(name) || std::any_of(fs.placeholderNames.begin(), fs.placeholderNames.end(),
                                          [&](const std::string& placeholder) {
                                              return sameName(placeholder, name);
                                          });
    };
    const auto replayEntry = [&](std::size_t i) {
        const kestrava::EntryReport entry = report[i];
        const std::string name(entry.name);
        const std::string newName(entry.newName);
        Require(newName ==
                    kestrava::CleanFileName(name, {.replaceEscapedSpaces = replaceEscapedSpaces}),
                "the new name is not the cleaned name", name);
        Require(entry.outcome == kestrava::Outcome::NotReached ||
                    (entry.outcome == kestrava::Outcome::LeftOut) == (leftOut.count(name) == 1),
                "an entry was left out that was not chosen, or the other way round", name);
        switch (entry.outcome) {
            case kestrava::Outcome::Renamed: {
                Require(!holds(newName), "a rename took an existing name", name);
                Require(!IsUnusable(newName), "renamed to an unusable name", name);
                Require(newName.front() != '.' || name.front() == '.', "a rename hid an entry",
                        name);
                const auto node = replay.extract(name);
                replay.emplace(newName, node.mapped());
                break;
            }
            case kestrava::Outcome::AlreadyClean:
                Require(name == newName, "already clean, but the name changes", name);
                break;
            case kestrava::Outcome::NotRenamed:
                Require(name != newName, "not renamed, but nothing was to change", name);
                switch (entry.reason) {
                    case kestrava::Reason::TargetExists:
                        Require(mayHold(newName), "the target said to exist does not", name);
                        break;
                    case kestrava::Reason::WouldBeHidden:
                        Require(newName.front() == '.' && name.front() != '.',
                                "wrongly refused as hiding", name);
                        break;
                    case kestrava::Reason::UnusableName:
                        Require(IsUnusable(newName), "wrongly refused as unusable", name);
                        break;
                    case kestrava::Reason::SystemError:
                    case kestrava::Reason::GoneMeanwhile:
                        Require(entry.error != 0 && fs.injected,
                                "a system error was reported that never happened", name);
                        break;
                    case kestrava::Reason::None:
                    case kestrava::Reason::OwnJournal:
                    case kestrava::Reason::FolderRenamesMayBeRefused:
                        Fail("not renamed without a reason", name);
                }
                break;
            case kestrava::Outcome::LeftOut:
            case kestrava::Outcome::NotReached:
                Require(entry.reason == kestrava::Reason::None && entry.error == 0,
                        "an entry left alone has a reason", name);
                break;
            case kestrava::Outcome::MayBeRefused:
                Fail("said to be uncertain in a directory that holds no copy", name);
        }
    };

    // The folder is read once; mask by mask, each entry of that read whose name (the new one,
    // once an earlier mask renamed it) the mask accepts is met, unless an earlier mask met the
    // same file, and then replayed.
    Require(fs.listings.size() <= 1, "the folder was read more than once");
    std::vector<std::string> current =
        fs.listings.empty() ? std::vector<std::string>{} : fs.listings.front();
    std::set<ino_t> metFiles;
    std::size_t at = 0;
    for (const std::string_view mask : masks) {
        if (mask.empty()) {
            continue;
        }
        std::multiset<std::string> expected;
        for (const std::string& name : current) {
            if (kestrava::IsDotOrDotDot(name) || !kestrava::MaskAccepts(mask, name)) {
                continue;
            }
            const auto file = replay.find(name);
            if (file == replay.end() && fs.placeholderNames.count(name) != 0) {
                continue;  // a placeholder the run left behind: its own, never met
            }
            Require(file != replay.end(), "a name was read that the directory did not hold", name);
            if (metFiles.count(file->second.inode) == 0) {
                expected.insert(name);
            }
        }
        std::multiset<std::string> met;
        for (std::size_t n = 0; n < expected.size(); ++n, ++at) {
            Require(at < report.size(), "fewer entries were met than read");
            const std::string name(report[at].name);
            met.insert(name);
            Require(replay.count(name) == 1, "an entry was met that did not exist", name);
            metFiles.insert(replay.at(name).inode);
            replayEntry(at);
            if (report[at].outcome == kestrava::Outcome::Renamed) {
                std::replace(current.begin(), current.end(), name, std::string(report[at].newName));
            }
        }
        Require(met == expected, "the entries met differ from the entries read", mask);
    }
    Require(at == report.size(), "more entries were met than read");
    // A name that vanished mid-rename leaves the file under its new name only, which is what
    // the replay holds too.
    Require(replay == after, "the directory differs from what the report tells");
    describeRun = nullptr;
    Require(
        (report.directoryError() != 0) == (fs.failedReads > 0),
        "a failed read of the directory went unreported, or one was reported that did not fail");
    return 0;
}
