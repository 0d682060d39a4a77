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

#include "naming/album_numbering.h"
#include "naming/name_list.h"
#include "naming/naming_choices.h"
#include "naming/track_padding.h"
#include "run/run_observer.h"
#include "run/run_report.h"
#include "tags/tag_source.h"

namespace kestrava {

// What one folder's run leaves alone, derived by the run from its choices: the names the user
// chose, sorted once so that each look-up is a binary search, and the run's own journal.
class LeftAlone {
public:
    LeftAlone() = default;
    // Looks into `chosen` and `ownJournal` (empty when the journal is none of the folder's
    // entries), which must outlive it.
    LeftAlone(const std::vector<std::string>& chosen, std::string_view ownJournal);
    LeftAlone(std::vector<std::string>&&, std::string_view) = delete;
    // Whether `name` is left alone, and why: Reason::OwnJournal for the run's journal.
    bool Contains(std::string_view name, Reason& why) const;

private:
    std::vector<std::string_view> chosen_;
    std::string_view ownJournal_;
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
    // When track numbers are padded, each entry's track number and why its name is what it is;
    // else empty.
    std::vector<PadEntry> pad;
    // When names are made portable, what that did to each new name; else empty.
    std::vector<PortableNote> portable;

    // The renames to ask for, in order: what the journal records before the first of them.
    // The views point into this plan.
    std::vector<PlannedRename> Renames() const;
};

// Whether a run named by `naming` reads any entry's tags, for a preview too (it shows what the
// run would do): the tag-aware rule, the album mode and the padding do. A front end opens a tag
// source only where this says so.
bool ReadsTags(const NamingChoices& naming);

// The entries whose tags could change their new names: the only tags a run reads. None unless
// ReadsTags; in album mode, or padding, those the numbering is in doubt about; else those starting
// with one of StripChars (their tags could keep digits the rule would strip).
std::vector<std::size_t> EntriesWorthTags(const NameList& names, const NamingChoices& naming);

// Plans the renames of `names`. `tags`, when not empty, holds the tags read for each entry
// EntriesWorthTags names, in its order: with `naming.useTags` the digits they name then stay
// (CleanFileNameKeepingTags); in album mode, or padding, they settle the numbering's doubts.
// With `naming.portable`, a rename whose new name would clash on FAT or exFAT with a name the
// folder then holds is refused (TargetExists), the folder's names taken to be `folder` (all of
// them, not only those of `names`; `names` itself when null) with each earlier rename of the
// plan made.
FolderPlan PlanFolder(NameList names, const NamingChoices& naming, const LeftAlone& leftAlone = {},
                      std::span<const EntryTags> tags = {}, const NameList* folder = nullptr);

}  // namespace kestrava
