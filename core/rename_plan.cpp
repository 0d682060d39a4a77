/*
 * Works out a new name for each entry of a folder and settles what is to be done with it.
 * PlanFolder gets the new names by album numbering, by cleaning that heeds tags or by plain
 * cleaning, then Decide weighs each old name against the new one at the same index. Tags take two
 * steps: the caller asks EntriesWorthTags which entries to read, then hands their tags back in
 * that order, with the same names and choices. Tags are matched by position alone, so both steps
 * must arrive at the same list.
 */
#include "rename_plan.h"

#include <algorithm>
#include <utility>

#include "directory_search.h"
#include "name_cleaning.h"
#include "tag_aware_cleaning.h"

namespace kestrava {
namespace {

// The empty check comes first because front() on an empty view is undefined.
bool StartsWithDot(std::string_view name) {
    return !name.empty() && name.front() == '.';
}

// Why `newName` cannot replace `name`, or Reason::None.
Reason RefusalOf(std::string_view name, std::string_view newName) {
    if (newName.empty() || IsDotOrDotDot(newName)) {
        return Reason::UnusableName;
    }
    // A leading dot hides an entry here; cleaning must not hide what was visible.
    if (StartsWithDot(newName) && !StartsWithDot(name)) {
        // For "01.txt" a new name ".txt" is refused, while ".01a" may become ".a", being hidden
        // already.
        return Reason::WouldBeHidden;
    }
    return Reason::None;
}

// The first test that holds wins, so a journal also listed in `leftOut` is reported as OwnJournal.
// Each entry is judged by itself: two that get the same new name are both marked Rename, and the
// clash shows only when the second rename fails with EEXIST.
PlannedEntry Decide(std::string_view name, std::string_view newName, const PlanChoices& choices) {
    if (name == choices.ownJournal) {
        return {Decision::LeftOut, Reason::OwnJournal};
    }
    if (choices.leftOut != nullptr && choices.leftOut->Contains(name)) {
        return {Decision::LeftOut, Reason::None};
    }
    if (name == newName) {
        return {Decision::AlreadyClean, Reason::None};
    }
    if (const Reason refusal = RefusalOf(name, newName); refusal != Reason::None) {
        return {Decision::Refused, refusal};
    }
    return {Decision::Rename, Reason::None};
}

// The new names, digits kept where an entry's tags name them.
std::vector<KeptBy> NameKeepingTags(const NameList& names, std::span<const EntryTags> tags,
                                    bool replaceEscapedSpaces, NameList& newNames) {
    const std::vector<std::size_t> worth = EntriesWorthTags(names);
    std::vector<KeptBy> keptBy(names.size(), KeptBy::None);
    std::string newName;
    std::size_t next = 0;  // the first of `worth` not yet named
    for (std::size_t i = 0; i < names.size(); ++i) {
        // `worth` ascends, so one cursor is enough: with `worth` {1, 4}, entry 1 takes tags[0] and
        // entry 4 takes tags[1]. If `tags` runs out early, the remaining entries are cleaned
        // without them.
        if (next < worth.size() && worth[next] == i && next < tags.size()) {
            keptBy[i] =
                CleanFileNameKeepingTags(names[i], tags[next++], replaceEscapedSpaces, newName);
        } else {
            CleanFileName(names[i], replaceEscapedSpaces, newName);
        }
        newNames.Add(newName);
    }
    return keptBy;
}

std::vector<std::string_view> ViewsOf(const NameList& names) {
    std::vector<std::string_view> views;
    views.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        views.push_back(names[i]);
    }
    return views;
}

// The album numbering of `names`; `tags`, when not empty, are those read for the entries a
// first numbering without them was in doubt about, in their order.
AlbumNumbering NumberFolder(const NameList& names, bool replaceEscapedSpaces,
                            std::span<const EntryTags> tags) {
    const std::vector<std::string_view> views = ViewsOf(names);
    // Must be the same tagless numbering EntriesWorthTags makes, or its doubts would not line up
    // with `tags`.
    AlbumNumbering numbering = NumberAlbum(views, replaceEscapedSpaces);
    if (tags.empty()) {
        return numbering;
    }
    std::vector<std::optional<AlbumTags>> albumTags(names.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < names.size() && next < tags.size(); ++i) {
        if (numbering.entries[i].inDoubt) {
            const EntryTags& read = tags[next++];
            albumTags[i] =
                AlbumTags{.trackNumber = read.trackNumber != 0 ? std::optional(read.trackNumber)
                                                               : std::nullopt,
                          .text = read};
        }
    }
    // The whole folder is numbered afresh; entries without tags pass nullopt.
    return NumberAlbum(views, replaceEscapedSpaces, albumTags);
}

}  // namespace

LeftOutNames::LeftOutNames(const std::vector<std::string>& names)
    : names_(names.begin(), names.end()) {
    // binary_search needs this order. The match is exact, so "A.mp3" does not cover "a.mp3".
    std::sort(names_.begin(), names_.end());
}

bool LeftOutNames::Contains(std::string_view name) const {
    return std::binary_search(names_.begin(), names_.end(), name);
}

std::vector<std::size_t> EntriesWorthTags(const NameList& names, const PlanChoices& choices) {
    std::vector<std::size_t> worth;
    if (choices.album) {
        const AlbumNumbering numbering = NumberAlbum(ViewsOf(names), choices.replaceEscapedSpaces);
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (numbering.entries[i].inDoubt) {
                worth.push_back(i);
            }
        }
        return worth;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        // front() requires that no name is empty.
        if (StripChars.find(names[i].front()) != std::string_view::npos) {
            worth.push_back(i);
        }
    }
    return worth;
}

FolderPlan PlanFolder(NameList names, const PlanChoices& choices, std::span<const EntryTags> tags) {
    FolderPlan plan;
    // Moved in first: from here on `names` is spent and only plan.names may be read.
    plan.names = std::move(names);
    if (choices.album) {
        AlbumNumbering numbering = NumberFolder(plan.names, choices.replaceEscapedSpaces, tags);
        plan.newNames = std::move(numbering.newNames);
        plan.album = std::move(numbering.entries);
    } else if (!tags.empty()) {
        plan.keptBy =
            NameKeepingTags(plan.names, tags, choices.replaceEscapedSpaces, plan.newNames);
    } else {
        std::string newName;
        for (std::size_t i = 0; i < plan.names.size(); ++i) {
            CleanFileName(plan.names[i], choices.replaceEscapedSpaces, newName);
            plan.newNames.Add(newName);
        }
    }
    plan.entries.reserve(plan.names.size());
    for (std::size_t i = 0; i < plan.names.size(); ++i) {
        // Relies on each way above having added exactly one new name per entry, changed or not.
        plan.entries.push_back(Decide(plan.names[i], plan.newNames[i], choices));
    }
    return plan;
}

std::vector<PlannedRename> FolderPlan::Renames() const {
    const auto count = static_cast<std::size_t>(std::count_if(
        entries.begin(), entries.end(),
        [](const PlannedEntry& entry) { return entry.decision == Decision::Rename; }));
    std::vector<PlannedRename> renames;
    renames.reserve(count);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // CarryOut pairs the k-th rename with the k-th entry marked Rename, so none may be skipped
        // or reordered here.
        if (entries[i].decision == Decision::Rename) {
            renames.push_back({names[i], newNames[i]});
        }
    }
    return renames;
}

}  // namespace kestrava
