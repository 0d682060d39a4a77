// The folders from a chosen one down to the folder at hand, each opened relative to its parent,
// so that a tree of any depth is reached without ever naming a whole path (PATH_MAX).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace kestrava {

class FolderStack {
public:
    explicit FolderStack(FileSystem& fs) : fs_(fs) {}
    ~FolderStack();
    FolderStack(const FolderStack&) = delete;
    FolderStack& operator=(const FolderStack&) = delete;

    // Opens the chosen folder, the bottom of the stack. 0 or errno.
    int OpenRoot(const std::string& path);

    // Makes the subfolder `name` of the folder at hand the folder at hand, never following a
    // symlink (ELOOP or ENOTDIR for one). 0 or errno; on failure nothing changes.
    int Enter(std::string_view name);
    // The same with the subfolder already opened (as `handle`, whose identity is `identity`),
    // which the stack now owns.
    void EnterOpened(std::string_view name, int handle, const FileIdentity& identity);
    // Goes back to the parent of the folder at hand. A deep stack keeps only its newest folders
    // open; a parent closed meanwhile is opened again through "..", or else down from the chosen
    // folder, and must be the very folder it was. 0, or errno when it could not be reached again:
    // the parent is then the folder at hand but has no handle (Leave it too).
    int Leave();
    // Makes the folder at `path` (relative to the chosen folder, names joined by '/') the folder
    // at hand, leaving and entering as few folders as it can. 0 or errno.
    int MoveTo(std::string_view path);

    // The folder at hand; -1 only after a failed Leave.
    int handle() const { return levels_.back().handle; }
    const FileIdentity& identity() const { return levels_.back().identity; }
    // Its path relative to the chosen folder: "" for the chosen folder itself.
    std::string_view path() const { return path_; }
    // 0 for the chosen folder.
    std::size_t depth() const { return levels_.size() - 1; }

private:
    struct Level {
        int handle;
        FileIdentity identity;
        std::size_t nameStart;  // where its name begins in path_
    };

    std::string_view NameOf(std::size_t level) const;
    // Opens the folder at `level` again from the nearest open folder below it, checking that each
    // folder on the way is the one it was. 0 or errno.
    int Reopen(std::size_t level);
    void Close(Level& level);

    FileSystem& fs_;
    std::vector<Level> levels_;
    std::string path_;
    // Levels 1 .. firstOpen_-1 are closed; the chosen folder and every level from firstOpen_ on
    // are open.
    std::size_t firstOpen_ = 1;
};

}  // namespace kestrava
