#include "run/tree_walk.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "naming/name_list.h"
#include "platform/directory_search.h"
#include "platform/folder_stack.h"
#include "run/calls_in_flight.h"

namespace kestrava {
namespace {

// The folders of a tree met so far, by device and inode.
class MetFolders {
public:
    // False when it was met before.
    bool Add(const FileIdentity& folder) {
        return met_.insert({folder.device, folder.inode}).second;
    }

private:
    using Key = std::pair<dev_t, ino_t>;
    struct Hash {
        std::size_t operator()(const Key& key) const {
            return std::hash<ino_t>()(key.second) ^ (std::hash<dev_t>()(key.first) << 1);
        }
    };
    std::unordered_set<Key, Hash> met_;
};

// A subfolder opened and read before the walk reaches it, where each call waits for a server.
struct ReadAhead {
    int openError = 0;  // ENOTDIR or ELOOP: not a folder to enter
    int handle = -1;    // owned until the walk enters it
    FileIdentity identity;
    std::vector<std::pair<std::string, EntryKind>> entries;
    int listError = 0;
};

// Reads a folder's entries, each with its kind; 0 or what cut the listing short.
using ListingSource = std::function<int(const KindedEntryVisitor&)>;

// One folder on the way down: its listing, held for its visit, and its subfolders still to walk.
struct Level {
    NameList entries;             // as the listing yielded them, "." and ".." left out
    std::size_t fingerprint = 0;  // of the names, whatever their order
    NameList subfolders;          // sorted by their bytes
    std::size_t next = 0;
    bool readable = true;
    // Subfolders aheadFrom, aheadFrom + 1, ... read ahead.
    std::vector<ReadAhead> ahead;
    std::size_t aheadFrom = 0;
};

class Walk {
public:
    Walk(FileSystem& fs, TreeVisitor& visitor) : fs_(fs), visitor_(visitor), stack_(fs) {}
    ~Walk() {
        for (Level& level : levels_) {
            CloseReadAhead(level);
        }
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // `readsInFlight`: how many subfolders are opened and read at once ahead of the walk; 0:
    // as the file system finds worth it.
    int Run(const std::string& root, std::size_t readsInFlight) {
        if (const int error = stack_.OpenRoot(root); error != 0) {
            return error;
        }
        met_.Add(stack_.identity());
        std::uint64_t volume = 0;
        identitiesKept_ = fs_.VolumeIdentity(stack_.handle(), volume) == 0 && volume != 0;
        rootLength_ = root.size();
        if (readsInFlight == 0) {
            readsInFlight = fs_.CallsWorthKeepingInFlight(stack_.handle());
        }
        if (readsInFlight > 1) {
            reads_ = std::make_unique<CallsInFlight>(readsInFlight);
            window_ = readsInFlight;
        }
        Level first;
        if (const int error = List(first, ListingOf(stack_.handle())); error != 0) {
            return error;
        }
        if (!identitiesKept_) {
            first.fingerprint = Fingerprint(first.entries);
        }
        levels_.push_back(std::move(first));
        while (!levels_.empty()) {
            Level& level = levels_.back();
            if (level.readable && level.next < level.subfolders.size()) {
                // Copied: the levels may move as the walk goes down.
                const std::string name(level.subfolders[level.next++]);
                if (!visitor_.StopRequested()) {
                    std::optional<ReadAhead> ahead = TakeReadAhead(level, level.next - 1);
                    Descend(name, ahead ? &*ahead : nullptr);
                    continue;
                }
                break;
            }
            if (level.readable) {
                if (visitor_.StopRequested()) {
                    break;
                }
                visitor_.Visit(fs_, stack_.handle(), stack_.path(), level.entries);
            }
            CloseReadAhead(levels_.back());
            levels_.pop_back();
            if (!levels_.empty()) {
                Ascend();
            }
        }
        return 0;
    }

private:
    // Lists the folder at hand, once: its entries for the visit, its subfolders, sorted, and
    // every name for the visitor. Some file systems (smbnetfs over FUSE) give nothing when a
    // folder is read a second time, so nothing reads it again.
    int List(Level& level, const ListingSource& listing) {
        NameList passedBy;  // hidden entries and symlinks: each may be a folder left alone
        const int error = listing([&](std::string_view name, EntryKind kind) {
            if (IsDotOrDotDot(name)) {
                return;
            }
            visitor_.Met(name);
            level.entries.Add(name);
            // A symlink is never entered; a folder of unknown kind is told by the open.
            if (kind == EntryKind::Symlink || (name.front() == '.' && kind != EntryKind::Other)) {
                passedBy.Add(name);
            } else if (kind == EntryKind::Directory || kind == EntryKind::Unknown) {
                level.subfolders.Add(name);
            }
        });
        level.subfolders.SortByBytes();
        visitor_.Listed(error);
        if (error == 0) {
            TellPassedBy(passedBy);
        }
        return error;
    }

    // Names each hidden folder and each symlink to a folder of the folder at hand: left alone,
    // but never in silence.
    void TellPassedBy(NameList& names) {
        names.SortByBytes();
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (const std::optional<FolderProblem> problem = PassedByAs(names.c_str(i))) {
                visitor_.Skipped(ChildPath(names[i]), *problem, 0);
            }
        }
    }

    // Why the entry `name` of the folder at hand is a folder the walk leaves alone, if it is one.
    std::optional<FolderProblem> PassedByAs(const char* name) {
        FileIdentity entry;
        if (fs_.Stat(stack_.handle(), name, entry) != 0) {
            return std::nullopt;  // gone meanwhile: nothing left to enter
        }
        if (entry.is_directory) {
            return name[0] == '.' ? std::optional(FolderProblem::HiddenFolder) : std::nullopt;
        }
        FileIdentity target;
        if (fs_.StatFollowing(stack_.handle(), name, target) == 0 && target.is_directory) {
            return FolderProblem::SymbolicLink;
        }
        return std::nullopt;  // a link to a file, a dangling link or a loop: no folder
    }

    std::string ChildPath(std::string_view name) const {
        std::string path(stack_.path());
        if (!path.empty()) {
            path += '/';
        }
        path += name;
        return path;
    }

    ListingSource ListingOf(int handle) {
        return [this, handle](const KindedEntryVisitor& visit) {
            return fs_.ListEntriesWithKind(handle, visit);
        };
    }

    // The subfolder `index` of `level` as read ahead, reading ahead the next ones from it first
    // where it has not been; none where the walk reads one folder at a time.
    std::optional<ReadAhead> TakeReadAhead(Level& level, std::size_t index) {
        if (reads_ == nullptr || level.subfolders.size() < 2) {
            return std::nullopt;
        }
        if (index < level.aheadFrom || index >= level.aheadFrom + level.ahead.size()) {
            CloseReadAhead(level);
            ReadAheadFrom(level, index);
        }
        ReadAhead& ahead = level.ahead[index - level.aheadFrom];
        std::optional<ReadAhead> taken(std::move(ahead));
        ahead.handle = -1;  // the walk's now
        return taken;
    }

    // Opens and lists subfolders of the folder at hand from `first` on, several at once.
    void ReadAheadFrom(Level& level, std::size_t first) {
        const std::size_t count = std::min(window_, level.subfolders.size() - first);
        level.ahead.assign(count, ReadAhead{});
        level.aheadFrom = first;
        const int parent = stack_.handle();
        for (std::size_t i = 0; i < count; ++i) {
            ReadAhead& ahead = level.ahead[i];
            const char* name = level.subfolders.c_str(first + i);
            reads_->Run([this, &ahead, parent, name] {
                ahead.openError = fs_.OpenSubdirectory(parent, name, ahead.handle);
                if (ahead.openError == 0) {
                    ahead.openError = fs_.HandleIdentity(ahead.handle, ahead.identity);
                }
                if (ahead.openError != 0) {
                    if (ahead.handle >= 0) {
                        fs_.CloseDirectory(ahead.handle);
                    }
                    ahead.handle = -1;
                    return;
                }
                ahead.listError = fs_.ListEntriesWithKind(
                    ahead.handle, [&ahead](std::string_view entry, EntryKind kind) {
                        ahead.entries.emplace_back(entry, kind);
                    });
            });
        }
        reads_->Wait();
    }

    // Closes the subfolders of `level` read ahead and not entered (the walk stopped).
    void CloseReadAhead(Level& level) {
        for (ReadAhead& ahead : level.ahead) {
            if (ahead.handle >= 0) {
                fs_.CloseDirectory(ahead.handle);
                ahead.handle = -1;
            }
        }
        level.ahead.clear();
    }

    void Descend(std::string_view name, ReadAhead* ahead) {
        // Where folders have no lasting identity (a share), a loop of links the server follows
        // is told by what a folder holds (ListsAsAnAncestor); should that miss one, the walk
        // goes no deeper than a path can reach. Elsewhere the walk goes by handles, any depth.
        if (!identitiesKept_ && rootLength_ + 1 + ChildPath(name).size() >= PATH_MAX) {
            visitor_.Skipped(ChildPath(name), FolderProblem::Unreadable, ENAMETOOLONG);
            return;
        }
        const dev_t device = stack_.identity().device;
        int openError = 0;
        if (ahead == nullptr) {
            openError = stack_.Enter(name);
        } else if ((openError = ahead->openError) == 0) {
            stack_.EnterOpened(name, ahead->handle, ahead->identity);
            ahead->handle = -1;
        }
        if (const int error = openError; error != 0) {
            if (error != ENOTDIR && error != ELOOP) {
                visitor_.Skipped(ChildPath(name), FolderProblem::Unreadable, error);
            } else if (const std::optional<FolderProblem> problem =
                           PassedByAs(std::string(name).c_str())) {
                // An entry of unknown kind that turned out a symlink to a folder.
                visitor_.Skipped(ChildPath(name), *problem, 0);
            }
            return;
        }
        std::optional<FolderProblem> problem;
        if (stack_.identity().device != device) {
            problem = FolderProblem::OtherFileSystem;
        } else if (!met_.Add(stack_.identity())) {
            problem = FolderProblem::AlreadyMet;
        }
        Level level;
        if (!problem) {
            ListingSource listing = ListingOf(stack_.handle());
            if (ahead != nullptr) {
                listing = [ahead](const KindedEntryVisitor& visit) {
                    for (const auto& [entry, kind] : ahead->entries) {
                        visit(entry, kind);
                    }
                    return ahead->listError;
                };
            }
            if (const int error = List(level, listing); error != 0) {
                // Half a listing would leave subfolders out unsaid.
                visitor_.Skipped(stack_.path(), FolderProblem::Unreadable, error);
                level.readable = false;
            } else if (!identitiesKept_ && ListsAsAnAncestor(level)) {
                visitor_.Skipped(stack_.path(), FolderProblem::ContainsItself, 0);
                level.readable = false;
            }
        } else {
            visitor_.Skipped(stack_.path(), *problem, 0);
            level.readable = false;
        }
        levels_.push_back(std::move(level));
    }

    // Where folders have no lasting identity (a share), the folder met twice is told by what it
    // holds: a folder that lists exactly the names a folder above it lists is that folder
    // again, reached through a link the server follows.
    bool ListsAsAnAncestor(Level& level) const {
        level.fingerprint = Fingerprint(level.entries);
        for (const Level& above : levels_) {
            if (above.fingerprint == level.fingerprint &&
                above.entries.size() == level.entries.size() &&
                SortedNames(above.entries) == SortedNames(level.entries)) {
                return true;
            }
        }
        return false;
    }

    static std::size_t Fingerprint(const NameList& names) {
        std::size_t sum = 0;
        for (std::size_t i = 0; i < names.size(); ++i) {
            sum += std::hash<std::string_view>()(names[i]);
        }
        return sum;
    }

    static std::vector<std::string_view> SortedNames(const NameList& names) {
        std::vector<std::string_view> sorted;
        sorted.reserve(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            sorted.push_back(names[i]);
        }
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

    void Ascend() {
        if (const int error = stack_.Leave(); error != 0) {
            // The folder at hand was moved or removed since the walk went down from it.
            visitor_.Skipped(stack_.path(), FolderProblem::Unreadable, error);
            levels_.back().readable = false;
        }
    }

    FileSystem& fs_;
    TreeVisitor& visitor_;
    FolderStack stack_;
    MetFolders met_;
    std::vector<Level> levels_;
    bool identitiesKept_ = true;  // the volume keeps folders' identities: met_ knows them again
    std::size_t rootLength_ = 0;
    std::unique_ptr<CallsInFlight> reads_;  // where subfolders are read ahead
    std::size_t window_ = 0;                // how many at a time
};

}  // namespace

int WalkTree(FileSystem& fs, const std::string& root, TreeVisitor& visitor,
             std::size_t readsInFlight) {
    return Walk(fs, visitor).Run(root, readsInFlight);
}

}  // namespace kestrava
