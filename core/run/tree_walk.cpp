#include "run/tree_walk.h"

#include <cerrno>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "naming/name_list.h"
#include "platform/directory_search.h"
#include "platform/folder_stack.h"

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

// One folder on the way down: its listing, held for its visit, and its subfolders still to walk.
struct Level {
    NameList entries;     // as the listing yielded them, "." and ".." left out
    NameList subfolders;  // sorted by their bytes
    std::size_t next = 0;
    bool readable = true;
};

class Walk {
public:
    Walk(FileSystem& fs, TreeVisitor& visitor) : fs_(fs), visitor_(visitor), stack_(fs) {}

    int Run(const std::string& root) {
        if (const int error = stack_.OpenRoot(root); error != 0) {
            return error;
        }
        met_.Add(stack_.identity());
        Level first;
        if (const int error = List(first); error != 0) {
            return error;
        }
        levels_.push_back(std::move(first));
        while (!levels_.empty()) {
            Level& level = levels_.back();
            if (level.readable && level.next < level.subfolders.size()) {
                // Copied: the levels may move as the walk goes down.
                const std::string name(level.subfolders[level.next++]);
                if (!visitor_.StopRequested()) {
                    Descend(name);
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
    int List(Level& level) {
        NameList passedBy;  // hidden entries and symlinks: each may be a folder left alone
        const int error = fs_.ListEntriesWithKind(stack_.handle(), [&](std::string_view name,
                                                                       EntryKind kind) {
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

    void Descend(std::string_view name) {
        const dev_t device = stack_.identity().device;
        if (const int error = stack_.Enter(name); error != 0) {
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
            if (const int error = List(level); error != 0) {
                // Half a listing would leave subfolders out unsaid.
                visitor_.Skipped(stack_.path(), FolderProblem::Unreadable, error);
                level.readable = false;
            }
        } else {
            visitor_.Skipped(stack_.path(), *problem, 0);
            level.readable = false;
        }
        levels_.push_back(std::move(level));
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
};

}  // namespace

int WalkTree(FileSystem& fs, const std::string& root, TreeVisitor& visitor) {
    return Walk(fs, visitor).Run(root);
}

}  // namespace kestrava
