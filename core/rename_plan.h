// What a run will do to each entry of one folder, decided from the names and the user's choices
// alone, before any rename is asked for. No system call: the run, the dry run and the preview
// (the run over an in-memory copy) all plan with it, and only carrying the plan out touches
// the file system.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "album_numbering.h"
#include "name_list.h"
#include "run_observer.h"
#include "run_report.h"
#include "tag_source.h"

namespace kestrava {

// The names the user chose to leave alone, sorted once so that each look-up is a binary search.
class LeftOutNames {
public:
    // Looks into `names`, which must outlive it.
    explicit LeftOutNames(const std::vector<std::string>& names);
    explicit LeftOutNames(std::vector<std::string>&&) = delete;
    bool Contains(std::string_view name) const;

private:
    std::vector<std::string_view> names_;
};

struct PlanChoices {
    // Also turn each "%20" into a space.
    bool replaceEscapedSpaces = false;
    // Entries to leave alone; none when null.
    const LeftOutNames* leftOut = nullptr;
    // The name the run's own journal bears in the folder; empty when it is none of its entries.
    std::string_view ownJournal;
    // Take only the folder's track numbers away (NumberAlbum).
    bool album = false;
};

enum class Decision : std::uint8_t {
    Rename,        // a rename to the new name is to be asked for
    AlreadyClean,  // the new name is the name
    Refused,       // the new name cannot be used (`reason`)
    LeftOut,       // chosen to be left alone (`reason`: OwnJournal for the run's journal)
};

struct PlannedEntry {
    Decision decision;
    Reason reason;
};

struct FolderPlan {
    NameList names;     // the entries, in the order the run meets them
    NameList newNames;  // each entry's new name
    std::vector<PlannedEntry> entries;
    // Which tag kept digits at the front of each new name; empty when no tags were read or in
    // album mode.
    std::vector<KeptBy> keptBy;
    // In album mode, each entry's track number and why its name is what it is; else empty.
    std::vector<AlbumEntry> album;

    // The renames to ask for, in order: what the journal records before the first of them.
    // The views point into this plan.
    std::vector<PlannedRename> Renames() const;
};

// The entries whose tags could change their new names; only their tags are worth reading. By
// default those starting with one of StripChars (their tags could keep digits the rule would
// strip); in album mode those the numbering is in doubt about.
std::vector<std::size_t> EntriesWorthTags(const NameList& names, const PlanChoices& choices = {});

// Plans the renames of `names`. `tags`, when not empty, holds the tags read for each entry
// EntriesWorthTags names, in its order: by default the digits they name then stay
// (CleanFileNameKeepingTags); in album mode they settle the numbering's doubts.
FolderPlan PlanFolder(NameList names, const PlanChoices& choices,
                      std::span<const EntryTags> tags = {});

}  // namespace kestrava
