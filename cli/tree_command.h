// kestrava-cli -r: the rename run and the count over a folder and every folder below it.
#pragma once

#include <string>

#include "journal/journal.h"
#include "options.h"
#include "progress_bar.h"
#include "run/run_choices.h"
#include "run/run_observer.h"

namespace kestrava::cli {

// The run over the tree under `directory` (absolute when there is a journal) with `choices` in
// every folder, each folder's lines printed as it is done. `journal`, when not null, was created
// for `directory`; `progress` draws the bar, and `bar` is cleared before the summary. Returns the
// exit status.
int RunTreeRename(const Options& options, const RunChoices& choices, const std::string& directory,
                  JournalWriter* journal, RunObserver& progress, ProgressBar* bar);

// The entries the masks accept and the folders read, over the tree. Returns the exit status.
int RunTreeCount(const Options& options);

}  // namespace kestrava::cli
