#include "batch_rename.h"

#include <algorithm>
#include <cerrno>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "directory_search.h"
#include "file_types.h"
#include "name_cleaning.h"
#include "no_replace_rename.h"
#include "tag_aware_cleaning.h"
#include "tag_reading.h"

namespace kestrava {
namespace {

bool StartsWithDot(std::string_view name) {
    return !name.empty() && name.front() == '.';
}

// What becomes of an entry before any rename is asked for.
Reason RefusalBeforeRename(std::string_view name, std::string_view newName) {
    if (newName.empty() || IsDotOrDotDot(newName)) {
        return Reason::UnusableName;
    }
    // A leading dot hides an entry here; cleaning must not hide what was visible.
    if (StartsWithDot(newName) && !StartsWithDot(name)) {
        return Reason::WouldBeHidden;
    }
    return Reason::None;
}

// The progress bar as the run sees it: the position never leaves 0..maximum.
class Progress {
public:
    explicit Progress(RunObserver& observer) : observer_(observer) { observer_.SetPosition(0); }
    void SetMaximum(std::size_t maximum) {
        maximum_ = maximum;
        position_ = std::min(position_, maximum_);
        observer_.SetMaximum(maximum_);
    }
    void Advance() {
        position_ = std::min(position_ + 1, maximum_);
        observer_.SetPosition(position_);
    }

private:
    RunObserver& observer_;
    std::size_t maximum_ = 0;
    std::size_t position_ = 0;
};

// The names the user chose to leave alone, sorted once so that each look-up is a binary search.
class LeftOutNames {
public:
    explicit LeftOutNames(const std::vector<std::string>& names)
        : names_(names.begin(), names.end()) {
        std::sort(names_.begin(), names_.end());
    }
    bool Contains(std::string_view name) const {
        return std::binary_search(names_.begin(), names_.end(), name);
    }

private:
    std::vector<std::string_view> names_;
};

// The entries this run has met that a later mask may meet again: however many masks accept an
// entry, it is met once. An entry is known by its identity; where that could not be read, by the
// name it was left under. Only entries whose name a later mask accepts are remembered, so that
// masks that cannot overlap (the audio types) cost nothing.
class MetEntries {
public:
    bool empty() const { return names_.empty(); }

    // `identity` is null when the entry could not be read.
    void Add(std::string name, const FileIdentity* identity) {
        names_[std::move(name)] = identity != nullptr;
        if (identity != nullptr) {
            identities_.insert(Key(*identity));
        }
    }

    // Whether the entry now named `name` (with `identity`, null when unreadable) was met: the
    // same file, or the same name where either identity is unknown. Another file that took a
    // met entry's name is not met.
    bool Contains(const std::string& name, const FileIdentity* identity) const {
        if (identity != nullptr && identities_.count(Key(*identity)) != 0) {
            return true;
        }
        const auto known = names_.find(name);
        return known != names_.end() && (identity == nullptr || !known->second);
    }

private:
    using DeviceAndInode = std::pair<dev_t, ino_t>;
    struct Hash {
        std::size_t operator()(const DeviceAndInode& key) const {
            return std::hash<ino_t>()(key.second) ^ (std::hash<dev_t>()(key.first) << 1);
        }
    };
    static DeviceAndInode Key(const FileIdentity& identity) {
        return {identity.device, identity.inode};
    }

    std::unordered_map<std::string, bool> names_;  // whether the identity is known
    std::unordered_set<DeviceAndInode, Hash> identities_;
};

// The last resort's placeholders are the run's own entries: each is noted as met, so that one a
// failed rename could not remove again is never taken for an entry by a later mask, and then
// recorded where the observer wants it (the journal).
class RunPlaceholders final : public PlaceholderLog {
public:
    RunPlaceholders(MetEntries& met, PlaceholderLog* log) : met_(met), log_(log) {}
    int Reserving(std::string_view name) override {
        return log_ != nullptr ? log_->Reserving(name) : 0;
    }
    int Reserved(std::string_view name, const FileIdentity& placeholder) override {
        met_.Add(std::string(name), placeholder.inode != 0 ? &placeholder : nullptr);
        return log_ != nullptr ? log_->Reserved(name, placeholder) : 0;
    }

private:
    MetEntries& met_;
    PlaceholderLog* log_;
};

struct MaskRun {
    FileSystem& fs;
    int handle;
    bool replaceEscapedSpaces;
    const TagSource* tags;
    const LeftOutNames& leftOut;
    // The name of this run's journal in the directory; empty when it is not one of its entries.
    std::string_view ownJournal;
    RunObserver& observer;
    Progress& progress;
    RunReport& report;
    MetEntries& met;
    std::vector<Mask> laterMasks;  // the masks after the current one
    RunPlaceholders& placeholders;

    // Leaves out the entries an earlier mask already met.
    void DropEntriesMetBefore(NameList& entries) {
        NameList fresh;
        FileIdentity identity;
        std::string name;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const bool read = fs.Stat(handle, entries.c_str(i), identity) == 0;
            name.assign(entries[i]);
            if (!met.Contains(name, read ? &identity : nullptr)) {
                fresh.Add(entries[i]);
            }
        }
        entries = std::move(fresh);
    }

    // Remembers each entry whose name after this mask (the new one if renamed) a later mask
    // accepts.
    void RememberForLaterMasks(const NameList& entries, const NameList& newNames,
                               const std::vector<RunReport::Result>& results) {
        if (laterMasks.empty()) {
            return;
        }
        FileIdentity identity;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const bool renamed = results[i].outcome == Outcome::Renamed;
            const std::string_view name = renamed ? newNames[i] : entries[i];
            const bool later = std::any_of(laterMasks.begin(), laterMasks.end(),
                                           [&](const Mask& mask) { return mask.Accepts(name); });
            if (later) {
                const bool read =
                    fs.Stat(handle, renamed ? newNames.c_str(i) : entries.c_str(i), identity) == 0;
                met.Add(std::string(name), read ? &identity : nullptr);
            }
        }
    }

    void Report(NameList entries, NameList newNames, std::vector<RunReport::Result> results,
                std::vector<KeptBy> keptBy) {
        RememberForLaterMasks(entries, newNames, results);
        report.AddAll(std::move(entries), std::move(newNames), std::move(results),
                      std::move(keptBy));
    }

    // Asks the observer until it answers yes once; from then on the run is stopped.
    bool Stopped() {
        if (!report.stopped() && observer.StopRequested()) {
            report.SetStopped();
        }
        return report.stopped();
    }

    void Run(std::string_view mask) {
        NameList entries;
        if (const int error = SearchDirectory(fs, handle, mask, entries); error != 0) {
            // Renaming from a partial list would silently leave entries out.
            report.SetDirectoryError(error);
            if (!report.stopped()) {
                progress.SetMaximum(0);
            }
            return;
        }
        if (!met.empty()) {
            DropEntriesMetBefore(entries);
        }
        entries.SortByBytes();

        NameList newNames;
        std::string newName;
        std::vector<bool> chosenToLeave(entries.size());
        std::vector<KeptBy> keptBy;
        // Tags are read only for a mask the run gets to.
        if (tags != nullptr && !report.stopped()) {
            keptBy = NameKeepingTags(entries, newNames);
        } else {
            for (std::size_t i = 0; i < entries.size(); ++i) {
                CleanFileName(entries[i], replaceEscapedSpaces, newName);
                newNames.Add(newName);
            }
        }
        for (std::size_t i = 0; i < entries.size(); ++i) {
            chosenToLeave[i] = leftOut.Contains(entries[i]) || entries[i] == ownJournal;
        }
        std::vector<RunReport::Result> results;
        results.reserve(entries.size());
        // A mask the run does not get to is only listed; its progress is never shown.
        const bool stoppedBefore = report.stopped();
        if (!stoppedBefore) {
            progress.SetMaximum(entries.size());
        }
        if (entries.empty()) {
            return;
        }
        if (stoppedBefore || Stopped()) {
            results.assign(entries.size(), {Outcome::NotReached, Reason::None, 0});
            Report(std::move(entries), std::move(newNames), std::move(results), std::move(keptBy));
            return;
        }

        const auto asked = [&](std::size_t i) {
            return !chosenToLeave[i] && entries[i] != newNames[i] &&
                   RefusalBeforeRename(entries[i], newNames[i]) == Reason::None;
        };
        std::size_t asking = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            asking += asked(i) ? 1 : 0;
        }
        std::vector<PlannedRename> plan;
        plan.reserve(asking);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (asked(i)) {
                plan.push_back({entries[i], newNames[i]});
            }
        }
        const int cancelled = plan.empty() ? 0 : observer.BeforeRenames(fs, handle, plan);

        std::size_t planned = 0;  // the position in `plan` after the entries up to here
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const bool inPlan = asked(i);
            planned += inPlan ? 1 : 0;
            // The first entry's question was asked before the plan.
            if (i > 0 && Stopped()) {
                results.push_back({Outcome::NotReached, Reason::None, 0});
                continue;
            }
            progress.Advance();
            if (chosenToLeave[i]) {
                const bool journal = entries[i] == ownJournal;
                results.push_back(
                    {Outcome::LeftOut, journal ? Reason::OwnJournal : Reason::None, 0});
                continue;
            }
            results.push_back(
                RenameOne(entries[i], entries.c_str(i), newNames[i], newNames.c_str(i), cancelled));
            if (inPlan && results.back().outcome == Outcome::Renamed) {
                observer.Renamed(planned - 1);
            }
        }
        Report(std::move(entries), std::move(newNames), std::move(results), std::move(keptBy));
    }

    // The new names when tags may keep digits: only names the default rule would strip are
    // worth a look at their tags, and those are all read at once.
    std::vector<KeptBy> NameKeepingTags(const NameList& entries, NameList& newNames) {
        std::vector<std::size_t> stripped;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (StripChars.find(entries[i].front()) != std::string_view::npos) {
                stripped.push_back(i);
            }
        }
        const std::vector<EntryTags> tagsRead = ReadTagsOf(*tags, entries, stripped);
        std::vector<KeptBy> keptBy(entries.size(), KeptBy::None);
        std::string newName;
        std::size_t next = 0;  // the first of `stripped` not yet named
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (next < stripped.size() && stripped[next] == i) {
                keptBy[i] = CleanFileNameKeepingTags(entries[i], tagsRead[next++],
                                                     replaceEscapedSpaces, newName);
            } else {
                CleanFileName(entries[i], replaceEscapedSpaces, newName);
            }
            newNames.Add(newName);
        }
        return keptBy;
    }

    RunReport::Result RenameOne(std::string_view name, const char* cName, std::string_view newName,
                                const char* cNewName, int cancelled) {
        if (name == newName) {
            return {Outcome::AlreadyClean, Reason::None, 0};
        }
        if (const Reason refusal = RefusalBeforeRename(name, newName); refusal != Reason::None) {
            return {Outcome::NotRenamed, refusal, 0};
        }
        if (cancelled != 0) {
            return {Outcome::NotRenamed, Reason::SystemError, cancelled};
        }
        const int error = RenameWithoutReplacing(fs, handle, cName, cNewName, &placeholders);
        if (error == 0) {
            return {Outcome::Renamed, Reason::None, 0};
        }
        if (error == EEXIST) {
            return {Outcome::NotRenamed, Reason::TargetExists, 0};
        }
        return {Outcome::NotRenamed, Reason::SystemError, error};
    }
};

// The name of the run's journal in the directory, or empty when it is none of its entries:
// looked for once, under its own name, and known by its identity.
std::string OwnJournalName(FileSystem& fs, int handle, RunObserver& observer) {
    std::string name;
    FileIdentity journal;
    FileIdentity found;
    if (!observer.OwnJournal(name, journal) || name.empty() ||
        fs.Stat(handle, name.c_str(), found) != 0 || found.device != journal.device ||
        found.inode != journal.inode) {
        return {};
    }
    return name;
}

}  // namespace

RunReport RenameBatch(FileSystem& fs, const std::string& directoryPath,
                      std::span<const std::string_view> masks, const RunOptions& options,
                      RunObserver& observer) {
    RunReport report;
    Progress progress(observer);
    int handle = -1;
    if (const int error = fs.OpenDirectory(directoryPath, handle); error != 0) {
        report.SetDirectoryError(error);
        return report;
    }
    // Closed on every way out, also when a list cannot grow (std::bad_alloc).
    struct Closer {
        FileSystem& fs;
        int handle;
        ~Closer() { fs.CloseDirectory(handle); }
    } closer{fs, handle};
    const LeftOutNames leftOut(options.leftOut);
    MetEntries met;
    const std::string ownJournal = OwnJournalName(fs, handle, observer);
    RunPlaceholders placeholders(met, observer.Placeholders());
    MaskRun run{fs,           handle,   options.replaceEscapedSpaces,
                options.tags, leftOut,  ownJournal,
                observer,     progress, report,
                met,          {},       placeholders};
    for (std::size_t m = 0; m < masks.size(); ++m) {
        if (masks[m].empty()) {
            continue;
        }
        run.laterMasks.clear();
        for (const std::string_view later : masks.subspan(m + 1)) {
            if (!later.empty()) {
                run.laterMasks.emplace_back(later);
            }
        }
        run.Run(masks[m]);
    }
    observer.RunEnded();
    return report;
}

}  // namespace kestrava
