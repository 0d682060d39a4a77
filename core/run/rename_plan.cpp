#include "run/rename_plan.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "naming/name_cleaning.h"
#include "naming/portable_names.h"
#include "naming/tag_aware_cleaning.h"
#include "naming/track_number_loss.h"
#include "platform/directory_search.h"

namespace kestrava {
namespace {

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
        return Reason::WouldBeHidden;
    }
    return Reason::None;
}

PlannedEntry Decide(std::string_view name, std::string_view newName, const LeftAlone& leftAlone) {
    if (Reason why = Reason::None; leftAlone.Contains(name, why)) {
        return {Decision::LeftOut, why};
    }
    if (name == newName) {
        return {Decision::AlreadyClean, Reason::None};
    }
    if (const Reason refusal = RefusalOf(name, newName); refusal != Reason::None) {
        return {Decision::Refused, refusal};
    }
    return {Decision::Rename, Reason::None};
}

// The names the default rule would strip a leading run from: the tags of those could keep it.
std::vector<std::size_t> EntriesStartingWithStripChars(const NameList& names) {
    std::vector<std::size_t> worth;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (StripChars.find(names[i].front()) != std::string_view::npos) {
            worth.push_back(i);
        }
    }
    return worth;
}

// The new names, digits kept where an entry's tags name them.
std::vector<KeptBy> NameKeepingTags(const NameList& names, std::span<const EntryTags> tags,
                                    const NamingChoices& naming, NameList& newNames) {
    const std::vector<std::size_t> worth = EntriesStartingWithStripChars(names);
    std::vector<KeptBy> keptBy(names.size(), KeptBy::None);
    std::string newName;
    std::size_t next = 0;  // the first of `worth` not yet named
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (next < worth.size() && worth[next] == i && next < tags.size()) {
            keptBy[i] = CleanFileNameKeepingTags(names[i], tags[next++], naming, newName);
        } else {
            CleanFileName(names[i], naming, newName);
        }
        newNames.Add(newName);
    }
    return keptBy;
}

// The album numbering's tags for each entry a first pass (`entries`, with `inDoubt`) was in
// doubt about, from `tags`, read for those entries in their order.
template <typename Entry>
std::vector<std::optional<AlbumTags>> TagsInDoubt(const std::vector<Entry>& entries,
                                                  std::span<const EntryTags> tags) {
    std::vector<std::optional<AlbumTags>> albumTags(entries.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < entries.size() && next < tags.size(); ++i) {
        if (entries[i].inDoubt) {
            const EntryTags& read = tags[next++];
            albumTags[i] =
                AlbumTags{.trackNumber = read.trackNumber != 0 ? std::optional(read.trackNumber)
                                                               : std::nullopt,
                          .text = read};
        }
    }
    return albumTags;
}

// The album numbering of `names`; `tags`, when not empty, are those read for the entries a
// first numbering without them was in doubt about, in their order.
AlbumNumbering NumberFolder(const NameList& names, const NamingChoices& naming,
                            std::span<const EntryTags> tags) {
    const std::vector<std::string_view> views = names.Views();
    AlbumNumbering numbering = NumberAlbum(views, naming);
    if (tags.empty()) {
        return numbering;
    }
    return NumberAlbum(views, naming, TagsInDoubt(numbering.entries, tags));
}

// The track numbers of `names` at the folder's width; `tags` as for NumberFolder.
TrackPadding PadFolder(const NameList& names, const NamingChoices& naming,
                       std::span<const EntryTags> tags) {
    const std::vector<std::string_view> views = names.Views();
    TrackPadding padding = PadTrackNumbers(views, naming);
    if (tags.empty()) {
        return padding;
    }
    return PadTrackNumbers(views, naming, TagsInDoubt(padding.entries, tags));
}

// What a second run would strip from the front of `name`: with the text's rule, the leading
// run of StripChars; with the album numbering or the tag-aware rule, which strip only what they
// read as a track number, no less than the "-", "_" and spaces in front.
std::string_view StrippedFront(std::string_view name, bool textRule) {
    const std::string_view strip = textRule ? StripChars : std::string_view("-_ ");
    return name.substr(0, std::min(name.find_first_not_of(strip), name.size()));
}

// The portable form of `cleaned`, settled so that a second run changes nothing: where the
// portable rule changed the front of the name (a "-" or "_" put there, digits laid bare), the
// track rule would strip the new front next time, so it goes now and the rest is made portable
// again. Where that would leave nothing (or a dot in front), the refused characters are written
// as look-alikes instead, which no rule strips. Returns whether the stripping took digits or a
// "#", the name's own text.
bool MakeSettledPortable(std::string_view cleaned, bool textRule, PortableName& made) {
    PortableChanges changes;
    bool stripped = false;
    std::string name(cleaned);
    for (int round = 0; round < 8; ++round) {
        MakePortable(name, false, made);
        for (const PortableChange kind : kPortableChangeKinds) {
            if (made.changes.Has(kind)) {
                changes.Add(kind);
            }
        }
        const std::string_view front = StrippedFront(made.name, textRule);
        if (front == StrippedFront(name, textRule)) {
            break;
        }
        name = made.name.substr(front.size());
        if (name.empty() || name.front() == '.') {
            MakePortableWithLookAlikes(cleaned, false, made);
            return false;
        }
        stripped = stripped || front.find_first_of("0123456789#") != std::string_view::npos;
    }
    made.changes = changes;
    return stripped;
}

// `cleaned`, or where the track rule laid bare a dot that would hide an entry whose own name a
// stick refuses, the same with that dot written as its full-width look-alike. (An entry whose
// own name copies as it is keeps it: the rename is refused, as without the option.)
std::string_view Unhidden(std::string_view name, std::string_view cleaned, std::string& buffer) {
    if (!StartsWithDot(cleaned) || StartsWithDot(name) || MakePortable(name, false).name == name) {
        return cleaned;
    }
    buffer.assign(kFullWidthDot);
    buffer.append(cleaned.substr(1));
    return buffer;
}

// Makes each new name portable. Where the track rule leaves nothing, or would hide an entry,
// the entry's own name is made portable, or kept where it copies as it is (the rename is then
// refused, as without the option); a hidden entry's name stays hidden. The plan does not know which
// entries are folders, so each name is taken as a file's (a folder's name then keeps an "extension"
// when shortened; dots and spaces at its end go all the same). `textRule`: the text's rule took the
// track numbers away.
void MakeNamesPortable(FolderPlan& plan, bool textRule) {
    NameList portableNames;
    portableNames.Reserve(plan.newNames.size(), plan.newNames.byteCount());
    plan.portable.assign(plan.names.size(), PortableNote{});
    PortableName made;
    std::string unhidden;
    for (std::size_t i = 0; i < plan.names.size(); ++i) {
        const std::string_view cleaned = plan.newNames[i];
        PortableNote& note = plan.portable[i];
        if (cleaned.empty() || IsDotOrDotDot(cleaned)) {
            // Nothing is left after the track rule: the entry's own name, made portable where
            // it would not copy, or left to be refused.
            MakePortable(plan.names[i], false, made);
            note.changes = made.changes;
            note.validUtf8 = made.validUtf8;
            portableNames.Add(made.changes.Empty() ? cleaned : std::string_view(made.name));
            continue;
        }
        const std::string_view visible = Unhidden(plan.names[i], cleaned, unhidden);
        if (StartsWithDot(visible) && !StartsWithDot(plan.names[i])) {
            portableNames.Add(cleaned);  // to be refused: the entry's own name copies
            continue;
        }
        const bool stripped = MakeSettledPortable(visible, textRule, made);
        note.changes = made.changes;
        if (visible.data() != cleaned.data()) {
            note.changes.Add(PortableChange::LookAlikes);
        }
        note.validUtf8 = made.validUtf8;
        const bool trackToken = i < plan.album.size() && plan.album[i].track.has_value();
        // Padding takes nothing away: only what this step stripped is lost.
        note.losesMoreThanTrackNumber =
            stripped || (plan.pad.empty() && plan.names[i] != cleaned &&
                         LosesMoreThanTrackNumber(plan.names[i], cleaned, trackToken));
        portableNames.Add(made.name);
    }
    plan.newNames = std::move(portableNames);
}

// Refuses each rename whose new name would clash on FAT or exFAT with a name the folder holds
// when the plan comes to it: the first entry takes a name, and the run makes its renames in
// this order. Returns the clash key of each entry's name, each name's key made once.
std::vector<std::string> RefuseClashes(FolderPlan& plan, const NameList& folder) {
    std::vector<std::string> keys;
    keys.reserve(plan.names.size());
    std::unordered_map<std::string, std::size_t> held;  // clash key -> entries bearing it
    held.reserve(folder.size());
    std::unordered_set<std::string_view> planned;
    planned.reserve(plan.names.size());
    for (std::size_t i = 0; i < plan.names.size(); ++i) {
        keys.push_back(PortableClashKey(plan.names[i]));
        ++held[keys.back()];
        planned.insert(plan.names[i]);
    }
    for (std::size_t i = 0; i < folder.size(); ++i) {
        if (planned.count(folder[i]) == 0) {
            ++held[PortableClashKey(folder[i])];
        }
    }
    for (std::size_t i = 0; i < plan.names.size(); ++i) {
        if (plan.entries[i].decision != Decision::Rename) {
            continue;
        }
        std::string newKey = PortableClashKey(plan.newNames[i]);
        const std::size_t own = keys[i] == newKey ? 1 : 0;
        const auto found = held.find(newKey);
        if (found != held.end() && found->second > own) {
            plan.entries[i] = {Decision::Refused, Reason::TargetExists};
            continue;
        }
        if (const auto old = held.find(keys[i]); old != held.end() && old->second > 0) {
            --old->second;
        }
        ++held[std::move(newKey)];
    }
    return keys;
}

// Notes each entry that keeps a name FAT takes for the one an earlier entry keeps: nothing the
// run does parts them, and one of the two would not copy there. (An entry renamed to such a
// name was refused already.) `keys` holds each entry's clash key.
void NoteTwinsKept(FolderPlan& plan, const std::vector<std::string>& keys) {
    std::unordered_map<std::string_view, std::size_t> firstWith;  // clash key -> entry
    for (std::size_t i = 0; i < plan.names.size(); ++i) {
        if (plan.entries[i].decision != Decision::AlreadyClean) {
            continue;
        }
        const auto first = firstWith.try_emplace(keys[i], i);
        if (!first.second) {
            plan.portable[i].twinOf = first.first->second;
        }
    }
}

// Each entry's new name: the rule that takes the track number away (the album numbering, the
// tag-aware rule or the text's rule) or the one that keeps it at the folder's width (padding),
// then each step every new name goes through. The one place where the naming steps compose.
void NameEntries(FolderPlan& plan, const NamingChoices& naming, std::span<const EntryTags> tags) {
    if (naming.album) {
        AlbumNumbering numbering = NumberFolder(plan.names, naming, tags);
        plan.newNames = std::move(numbering.newNames);
        plan.album = std::move(numbering.entries);
    } else if (naming.pad) {
        TrackPadding padding = PadFolder(plan.names, naming, tags);
        plan.newNames = std::move(padding.newNames);
        plan.pad = std::move(padding.entries);
    } else if (naming.useTags && !tags.empty()) {
        plan.keptBy = NameKeepingTags(plan.names, tags, naming, plan.newNames);
    } else {
        std::string newName;
        for (std::size_t i = 0; i < plan.names.size(); ++i) {
            CleanFileName(plan.names[i], naming, newName);
            plan.newNames.Add(newName);
        }
    }
    if (naming.portable) {
        MakeNamesPortable(plan, !naming.album && !naming.pad && !naming.useTags);
    }
}

}  // namespace

LeftAlone::LeftAlone(const std::vector<std::string>& chosen, std::string_view ownJournal)
    : chosen_(chosen.begin(), chosen.end()), ownJournal_(ownJournal) {
    std::sort(chosen_.begin(), chosen_.end());
}

bool LeftAlone::Contains(std::string_view name, Reason& why) const {
    if (!ownJournal_.empty() && name == ownJournal_) {
        why = Reason::OwnJournal;
        return true;
    }
    why = Reason::None;
    return std::binary_search(chosen_.begin(), chosen_.end(), name);
}

bool ReadsTags(const NamingChoices& naming) {
    return naming.useTags || naming.album || naming.pad;
}

std::vector<std::size_t> EntriesWorthTags(const NameList& names, const NamingChoices& naming) {
    if (!ReadsTags(naming)) {
        return {};
    }
    std::vector<std::size_t> worth;
    if (naming.album) {
        const AlbumNumbering numbering = NumberAlbum(names.Views(), naming);
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (numbering.entries[i].inDoubt) {
                worth.push_back(i);
            }
        }
    } else if (naming.pad) {
        const TrackPadding padding = PadTrackNumbers(names.Views(), naming);
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (padding.entries[i].inDoubt) {
                worth.push_back(i);
            }
        }
    } else {
        worth = EntriesStartingWithStripChars(names);
    }
    return worth;
}

FolderPlan PlanFolder(NameList names, const NamingChoices& naming, const LeftAlone& leftAlone,
                      std::span<const EntryTags> tags, const NameList* folder) {
    FolderPlan plan;
    plan.names = std::move(names);
    NameEntries(plan, naming, tags);
    plan.entries.reserve(plan.names.size());
    for (std::size_t i = 0; i < plan.names.size(); ++i) {
        plan.entries.push_back(Decide(plan.names[i], plan.newNames[i], leftAlone));
    }
    if (naming.portable) {
        const std::vector<std::string> keys =
            RefuseClashes(plan, folder != nullptr ? *folder : plan.names);
        NoteTwinsKept(plan, keys);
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
        if (entries[i].decision == Decision::Rename) {
            renames.push_back({names[i], newNames[i]});
        }
    }
    return renames;
}

}  // namespace kestrava
