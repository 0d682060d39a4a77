// The rename run: every entry of the chosen masks in one directory gets its cleaned name, without
// ever replacing or losing an entry, and the caller learns what happened to each.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "naming/name_list.h"
#include "platform/file_system.h"
#include "platform/no_replace_rename.h"
#include "run/run_choices.h"
#include "run/run_observer.h"
#include "run/run_report.h"

namespace kestrava {

// Reads the directory once. Then for each non-empty mask in order: takes the entries it
// accepts, under the names the earlier masks left them, into a list sorted by their bytes (its
// size is the progress maximum), then asks for each entry's rename to its cleaned
// name, advancing the position once per entry. Names that clean to "", ".", ".." or to a hidden
// name are not renamed; an existing entry is never replaced; entries named in
// `choices.leftOut`, and the run's own journal, are left alone. An entry that several masks
// accept is met once, by the first of them. Once the observer asks for a stop, the remaining
// entries of every mask are reported as not reached, and the position stays where it was.
RunReport RenameBatch(FileSystem& fs, const std::string& directoryPath,
                      std::span<const std::string_view> masks, const RunChoices& choices,
                      RunObserver& observer);

// The same run over the folder open as `handle`, which stays open; the observer is not told
// that the run ended (a tree run goes on with other folders).
RunReport RenameFolder(FileSystem& fs, int handle, std::span<const std::string_view> masks,
                       const RunChoices& choices, RunObserver& observer);

// The same run over the folder open as `handle` whose one listing, `listing` ("." and ".." left
// out), was read already: the folder is not read again. `learned`, when not null, holds what
// the renames of earlier folders on the same volume learned of its file system, and learns more.
RunReport RenameListedFolder(FileSystem& fs, int handle, const NameList& listing,
                             std::span<const std::string_view> masks, const RunChoices& choices,
                             RunObserver& observer, RenameWays* learned = nullptr);

}  // namespace kestrava
