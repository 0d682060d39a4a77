// One folder of a preview: its names as read, and what the run over a copy of them would do.
// Read and first run on the preview's reading thread, then handed to the window's thread, where
// each choice the user makes runs it again.
#pragma once

#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/memory_file_system.h"
#include "run/run_choices.h"
#include "run/run_observer.h"
#include "run/run_report.h"
#include "tags/remembered_tags.h"
#include "tags/taglib_tag_source.h"

struct PreviewFolder {
    std::string path;                  // relative to the chosen folder; "" for the chosen one
    kestrava::MemoryFileSystem names;  // as read, never renamed
    std::string namesPath;             // where `names` opens
    int error = 0;                     // why the folder could not be read
    // Over a tree, where the naming reads tags: the folder's own, each read once. Else the
    // run's choices bring the tags.
    std::unique_ptr<kestrava::TagLibTagSource> tagFiles;
    std::unique_ptr<kestrava::RememberedTags> tags;
    std::set<std::string, std::less<>> leftOut;
    kestrava::RunReport report;
    std::vector<std::string_view> holders;  // per entry, the entry bearing or taking its new name
    // Where names were made portable and an entry's new name clashes on a stick with a name an
    // entry of the run keeps: that entry's name; else empty, or no entries at all.
    std::vector<std::string_view> bearers;
};

// The run would ask for the rename: the entry has a check box.
bool WouldRename(kestrava::Outcome outcome);

// The rename run over a fresh copy of the folder's names, leaving out what the user cleared;
// `observer` may stop it (the entries left are then not reached).
void RunPreview(PreviewFolder& folder, std::span<const std::string_view> masks,
                const kestrava::RunChoices& choices, kestrava::RunObserver& observer);
