// Where the window keeps the journals of its runs: one file per run in the user's state
// directory, in the command line's format, so that `kestrava-cli --undo FILE` reads them too.
//
// A journal is named by the time (UTC) its run started, "20261215-074012-345.journal"; a run
// that was undone gets a mark beside it, "20261215-074012-345.undone", so that it is never
// undone again, also after the program was started anew.
#pragma once

#include <string>

#include "journal/journal.h"
#include "platform/file_system.h"

namespace kestrava {

class JournalStore {
public:
    // How many journals are kept; older ones are removed as new runs start.
    static constexpr std::size_t kKept = 50;

    explicit JournalStore(std::string directory) : directory_(std::move(directory)) {}

    // $XDG_STATE_HOME/kestrava, or ~/.local/state/kestrava where that is unset or not absolute.
    static std::string DefaultDirectory();
    const std::string& directory() const { return directory_; }

    // Creates the store's directory where missing, then a journal for a run over the directory
    // at the absolute path `runDirectory`, written through `fs` and flushed to disk, and names
    // it in `path`. Then removes
    // all but the newest kKept journals. Returns 0 or errno.
    int Begin(const std::string& runDirectory, FileSystem& fs, JournalWriter& writer,
              std::string& path);
    // Removes the journal at `path` and its mark: for a run that renamed nothing.
    void Remove(const std::string& path);

    // The journal of the newest run not yet undone, or "" when there is none.
    std::string NewestNotUndone() const;
    // Marks the run of the journal at `path` as undone. Returns 0 or errno.
    int MarkUndone(const std::string& path);

private:
    void RemoveAllButNewest();

    std::string directory_;
};

}  // namespace kestrava
