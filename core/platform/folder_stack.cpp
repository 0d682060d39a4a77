/*
 * Walks a directory tree along one chain of open folders, from the chosen folder down to the
 * current one, with path_ holding the entered names joined by '/'. OpenRoot has to succeed first,
 * since the other steps start from the last level. Enter and Leave go one folder down or up, and
 * MoveTo combines them to reach another path. In a deep chain the upper handles are closed; Leave
 * opens such a folder again when it becomes current, and accepts it only if device and inode match
 * those recorded on entry.
 */
#include "platform/folder_stack.h"

#include <cerrno>

namespace kestrava {
namespace {

// Open folders a stack holds at most besides the chosen one: far below the usual limit of 1,024
// descriptors, and deep enough that a tree of albums never reopens a folder.
constexpr std::size_t kOpenAtOnce = 64;

bool SameFolder(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.inode == b.inode;
}

}  // namespace

FolderStack::~FolderStack() {
    for (Level& level : levels_) {
        Close(level);
    }
}

void FolderStack::Close(Level& level) {
    if (level.handle >= 0) {
        fs_.CloseDirectory(level.handle);
        level.handle = -1;
    }
}

int FolderStack::OpenRoot(const std::string& path) {
    int handle = -1;
    if (const int error = fs_.OpenDirectory(path, handle); error != 0) {
        return error;
    }
    FileIdentity identity;
    if (const int error = fs_.HandleIdentity(handle, identity); error != 0) {
        fs_.CloseDirectory(handle);
        return error;
    }
    levels_.push_back({handle, identity, 0});
    return 0;
}

std::string_view FolderStack::NameOf(std::size_t level) const {
    // A name ends one byte before the next level's name, where the '/' stands: in "A/BC" level 1
    // covers bytes 0 to 1 and level 2 bytes 2 to 4. The chosen folder has no name, so callers pass
    // 1 or more. The view points into path_ and lasts only until that changes.
    const std::size_t start = levels_[level].nameStart;
    const std::size_t end =
        level + 1 < levels_.size() ? levels_[level + 1].nameStart - 1 : path_.size();
    return std::string_view(path_).substr(start, end - start);
}

int FolderStack::Enter(std::string_view name) {
    const std::string nameText(name);
    int handle = -1;
    if (const int error = fs_.OpenSubdirectory(this->handle(), nameText.c_str(), handle);
        error != 0) {
        return error;
    }
    FileIdentity identity;
    if (const int error = fs_.HandleIdentity(handle, identity); error != 0) {
        fs_.CloseDirectory(handle);
        return error;
    }
    EnterOpened(name, handle, identity);
    return 0;
}

// Takes over `handle`: from here on the stack closes it.
void FolderStack::EnterOpened(std::string_view name, int handle, const FileIdentity& identity) {
    const std::size_t start = path_.empty() ? 0 : path_.size() + 1;
    if (!path_.empty()) {
        path_ += '/';
    }
    path_ += name;
    levels_.push_back({handle, identity, start});
    // One folder too many is open, so the shallowest one counted by firstOpen_ gives up its
    // handle; its identity stays for the check on the way back.
    if (levels_.size() - firstOpen_ > kOpenAtOnce) {
        Close(levels_[firstOpen_++]);
    }
}

// Needs a level above the current one. The step up happens even when an error is returned: the
// child is gone from the stack and the parent is current, but without a handle.
int FolderStack::Leave() {
    Level child = levels_.back();
    levels_.pop_back();
    // Drops the name together with the '/' before it: leaving "A/BC", where the name starts at 2,
    // leaves "A".
    path_.resize(child.nameStart == 0 ? 0 : child.nameStart - 1);
    int error = 0;
    if (Level& parent = levels_.back(); parent.handle < 0) {
        // Up through "..", which leads elsewhere only when the folder was moved meanwhile; else
        // down again by the names.
        FileIdentity found;
        if (child.handle < 0 || fs_.OpenSubdirectory(child.handle, "..", parent.handle) != 0) {
            parent.handle = -1;
        } else if (fs_.HandleIdentity(parent.handle, found) != 0 ||
                   !SameFolder(found, parent.identity)) {
            Close(parent);
        }
        if (parent.handle < 0) {
            error = Reopen(levels_.size() - 1);
        }
        // The levels above are still closed, so the count of open folders starts again at this
        // one.
        firstOpen_ = levels_.size() - 1;
    }
    // Closed last, because ".." is opened through the child's handle.
    Close(child);
    return error;
}

// Goes down by name from the nearest open ancestor, checking each folder's identity on the way, so
// that a replaced folder anywhere along the path ends in ENOENT.
int FolderStack::Reopen(std::size_t level) {
    std::size_t open = level;
    while (levels_[open].handle < 0) {
        --open;  // the chosen folder is always open
    }
    std::string name;
    for (std::size_t next = open + 1; next <= level; ++next) {
        name.assign(NameOf(next));
        int handle = -1;
        if (const int error = fs_.OpenSubdirectory(levels_[next - 1].handle, name.c_str(), handle);
            error != 0) {
            return error;
        }
        FileIdentity found;
        if (fs_.HandleIdentity(handle, found) != 0 || !SameFolder(found, levels_[next].identity)) {
            fs_.CloseDirectory(handle);
            return ENOENT;  // another folder bears its name now
        }
        levels_[next].handle = handle;
        // Only the folder asked for stays open; those on the way are closed again.
        if (next > open + 1) {
            Close(levels_[next - 1]);
        }
    }
    return 0;
}

int FolderStack::MoveTo(std::string_view path) {
    // The longest common stretch of whole names.
    std::size_t keep = 0;
    while (keep < depth()) {
        // `end` is where this level's name stops in path_. The byte after it must be '/' or the
        // end of `path`: from "A/B" to "A/BC" only "A" is kept, as 'C' follows the shared "A/B".
        const std::size_t end = levels_[keep + 1].nameStart + NameOf(keep + 1).size();
        if (path.size() < end || path.substr(0, end) != std::string_view(path_).substr(0, end) ||
            (path.size() > end && path[end] != '/')) {
            break;
        }
        ++keep;
    }
    // A failure here or in the descent below does not restore the old position; the stack stays at
    // the level it had reached.
    while (depth() > keep) {
        if (const int error = Leave(); error != 0) {
            return error;
        }
    }
    if (path.size() <= path_.size()) {
        return 0;  // the folder at hand
    }
    std::size_t start = path_.empty() ? 0 : path_.size() + 1;
    // Enters the remaining names one at a time; after the last one `start` is path.size() + 1,
    // which ends the loop.
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
        if (const int error = Enter(path.substr(start, end - start)); error != 0) {
            return error;
        }
        start = end + 1;
    }
    return 0;
}

}  // namespace kestrava
