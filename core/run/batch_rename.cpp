#include "run/batch_rename.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/directory_search.h"
#include "platform/file_types.h"
#include "platform/no_replace_rename.h"
#include "run/calls_in_flight.h"
#include "run/independent_renames.h"
#include "run/rename_plan.h"
#include "run/tag_reading.h"

namespace kestrava {
namespace {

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
// failed rename could not remove again is never taken for an entry by a later mask. Every step
// of the fallbacks is then recorded where the observer wants it (the journal).
class RunPlaceholders final : public FallbackLog {
public:
    RunPlaceholders(MetEntries& met, FallbackLog* log) : met_(met), log_(log) {}
    int Reserving(std::string_view name) override {
        return log_ != nullptr ? log_->Reserving(name) : 0;
    }
    int Reserved(std::string_view name, const FileIdentity& placeholder) override {
        met_.Add(std::string(name), placeholder.inode != 0 ? &placeholder : nullptr);
        return log_ != nullptr ? log_->Reserved(name, placeholder) : 0;
    }
    int Linking(std::string_view name) override {
        return log_ != nullptr ? log_->Linking(name) : 0;
    }
    int Linked(std::string_view name) override { return log_ != nullptr ? log_->Linked(name) : 0; }

private:
    MetEntries& met_;
    FallbackLog* log_;
};

// The fallbacks' steps of one rename among several in flight, each told to the journal as this
// rename's, one caller at a time. A reservation holds the journal from its announcement until
// its placeholder is recorded, or the rename gives up: a journal tells an announcement given up
// by a line after it other than its placeholder, so no other rename's line may come between.
class InFlightLog final : public FallbackLog {
public:
    InFlightLog(std::mutex& journal, RunObserver& observer, FallbackLog& next, std::size_t planned)
        : journal_(journal, std::defer_lock), observer_(observer), next_(next), planned_(planned) {}

    int Reserving(std::string_view name) override {
        AtHand();
        return next_.Reserving(name);  // held on until Reserved, or the rename's end
    }
    int Reserved(std::string_view name, const FileIdentity& placeholder) override {
        AtHand();
        const int error = next_.Reserved(name, placeholder);
        journal_.unlock();
        return error;
    }
    int Linking(std::string_view name) override {
        AtHand();
        const int error = next_.Linking(name);
        journal_.unlock();
        return error;
    }
    int Linked(std::string_view name) override {
        AtHand();
        const int error = next_.Linked(name);
        journal_.unlock();
        return error;
    }
    // A reservation given up before its placeholder lets the journal go here.
    void RenameDone() override {
        if (journal_.owns_lock()) {
            journal_.unlock();
        }
    }

private:
    // Holds the journal, and makes this rename the one its next lines are about.
    void AtHand() {
        if (!journal_.owns_lock()) {
            journal_.lock();
        }
        observer_.Renaming(planned_);
    }

    std::unique_lock<std::mutex> journal_;
    RunObserver& observer_;
    FallbackLog& next_;
    std::size_t planned_;
};

// One mask's turn in the run: its entries read, planned, and the plan carried out.
struct MaskRun {
    FileSystem& fs;
    int handle;
    const NamingChoices& naming;
    const LeftAlone& leftAlone;
    const TagSource* tags;
    RunObserver& observer;
    Progress& progress;
    RunReport& report;
    MetEntries& met;
    RunPlaceholders& placeholders;
    RenameWays& ways;
    std::size_t inFlight;          // renames in flight at once; 1: one at a time
    std::vector<Mask> laterMasks;  // the masks after the current one
    // The folder's names as this run has left them: its one listing, and once an earlier mask
    // renamed anything, `renamedListing` with those renames made.
    const NameList* listing;
    NameList renamedListing;

    void Run(std::string_view mask) {
        NameList entries = Accepted(mask);
        if (!met.empty()) {
            DropEntriesMetBefore(entries);
        }
        entries.SortByBytes();
        // A mask the run does not get to is only listed: no tags read, no progress shown. The
        // stop is asked for here, before tags are read (over a share each read waits for the
        // server), as the question before the first entry.
        const bool stoppedBefore = entries.empty() ? report.stopped() : Stopped();
        std::vector<EntryTags> tagsRead;
        if (tags != nullptr && !stoppedBefore) {
            tagsRead = ReadTagsOf(*tags, entries, EntriesWorthTags(entries, naming));
        }
        FolderPlan plan = PlanFolder(std::move(entries), naming, leftAlone, tagsRead, listing);
        if (!stoppedBefore) {
            progress.SetMaximum(plan.names.size());
        }
        if (plan.names.empty()) {
            return;
        }
        std::vector<RunReport::Result> results;
        if (stoppedBefore) {
            results.assign(plan.names.size(), {Outcome::NotReached, Reason::None, 0});
        } else {
            results = CarryOut(plan);
        }
        if (!laterMasks.empty()) {
            FollowRenames(plan, results);
        }
        Report(std::move(plan), std::move(results));
    }

    // The names of the listing, as it now stands, that `mask` accepts.
    NameList Accepted(std::string_view mask) const {
        NameList entries;
        const Mask accepted(mask);
        if (accepted.empty()) {
            return entries;
        }
        for (std::size_t i = 0; i < listing->size(); ++i) {
            if (accepted.Accepts((*listing)[i])) {
                entries.Add((*listing)[i]);
            }
        }
        return entries;
    }

    // Makes the listing bear the new names of the entries this mask renamed, for the masks after
    // it: the folder is never read again, since some file systems (smbnetfs over FUSE) then give
    // nothing.
    void FollowRenames(const FolderPlan& plan, const std::vector<RunReport::Result>& results) {
        std::unordered_map<std::string_view, std::string_view> renamed;
        for (std::size_t i = 0; i < plan.names.size(); ++i) {
            if (results[i].outcome == Outcome::Renamed) {
                renamed.emplace(plan.names[i], plan.newNames[i]);
            }
        }
        if (renamed.empty()) {
            return;
        }
        NameList next;
        next.Reserve(listing->size(), listing->byteCount());
        for (std::size_t i = 0; i < listing->size(); ++i) {
            const auto found = renamed.find((*listing)[i]);
            next.Add(found == renamed.end() ? (*listing)[i] : found->second);
        }
        renamedListing = std::move(next);
        listing = &renamedListing;
    }

    // Carries out the plan: each entry's identity read for the journal, the plan told to the
    // observer (the journal), then each rename asked for in the plan's order. With several
    // calls in flight, each rename that no other depends on (nor it on another) is handed over
    // in the plan's order, and each other one waits for all in flight and is made alone, so
    // that every outcome is the one the plan's order gives; with one, each is made in turn on
    // this thread. Progress counts the entries taken up (in flight: done); a stop ends the run
    // after the renames in flight. An entry the journal could not record (it could not be read:
    // another program moved it meanwhile) is not renamed: no rename is made without its journal
    // line.
    std::vector<RunReport::Result> CarryOut(const FolderPlan& plan) {
        std::vector<PlannedRename> renames = plan.Renames();
        std::vector<std::size_t> entryOf;  // the plan's entry of each rename
        entryOf.reserve(renames.size());
        for (std::size_t i = 0; i < plan.names.size(); ++i) {
            if (plan.entries[i].decision == Decision::Rename) {
                entryOf.push_back(i);
            }
        }
        // The journal records each entry's identity, read here (in flight where calls are) so
        // that the run knows which entries it recorded.
        std::vector<KnownIdentity> known(renames.size());
        const bool journaled = observer.Fallbacks() != nullptr;
        std::mutex journal;  // the observer, the journal behind it and the progress
        std::vector<RunReport::Result> results(plan.names.size(),
                                               {Outcome::NotReached, Reason::None, 0});
        // Declared after all its tasks use, so that it waits for them before those go.
        const bool inFlightNow = inFlight > 1 && renames.size() > 1;
        std::optional<CallsInFlight> calls;
        if (inFlightNow) {
            calls.emplace(inFlight);
        }
        // One at a time the task is called as it is: no std::function made for each entry.
        const auto hand = [&](auto&& task) {
            if (calls) {
                calls->Run(std::function<void()>(std::forward<decltype(task)>(task)));
            } else {
                task();
            }
        };
        const auto waitForAll = [&] {
            if (calls) {
                calls->Wait();
            }
        };
        if (journaled) {
            for (std::size_t k = 0; k < renames.size(); ++k) {
                hand([&, k] {
                    known[k].error =
                        fs.Stat(handle, plan.names.c_str(entryOf[k]), known[k].identity);
                });
                renames[k].known = &known[k];
            }
            waitForAll();
        }
        const int cancelled = renames.empty() ? 0 : observer.BeforeRenames(fs, handle, renames);
        const std::vector<bool> independent =
            inFlightNow ? IndependentRenames(renames) : std::vector<bool>(renames.size(), false);

        std::size_t planned = 0;  // the position in `renames` of the next rename
        for (std::size_t i = 0; i < plan.names.size(); ++i) {
            {
                // The first entry's question was asked before the plan.
                const std::lock_guard held(journal);
                if (i > 0 && Stopped()) {
                    break;
                }
            }
            const bool inPlan = plan.entries[i].decision == Decision::Rename;
            const std::size_t k = inPlan ? planned++ : 0;
            if (!inPlan || cancelled != 0 || (journaled && known[k].error != 0)) {
                const std::lock_guard held(journal);
                results[i] = inPlan && cancelled == 0 ? NotRenamedFor(known[k].error)
                                                      : CarryOutOne(plan, i, cancelled);
                progress.Advance();
                continue;
            }
            const bool alone = !calls || !independent[k] || !ways.settled.load();
            if (alone) {
                waitForAll();
            }
            if (!calls) {
                // One at a time, the bar moves on as each entry is taken up.
                progress.Advance();
            }
            hand([&, i, k] {
                RunReport::Result result;
                {
                    InFlightLog log(journal, observer, placeholders, k);
                    result = RenameOne(plan, i, &log);
                }
                const std::lock_guard held(journal);
                results[i] = result;
                if (result.outcome == Outcome::Renamed) {
                    observer.Renamed(k);
                }
                if (calls) {
                    progress.Advance();
                }
            });
            if (alone) {
                waitForAll();
            }
        }
        waitForAll();
        return results;
    }

    // An entry that could not be read for its journal line: gone, it was moved or removed by
    // another program since the folder was listed.
    static RunReport::Result NotRenamedFor(int error) {
        if (error == ENOENT) {
            return {Outcome::NotRenamed, Reason::GoneMeanwhile, error};
        }
        return {Outcome::NotRenamed, Reason::SystemError, error};
    }

    RunReport::Result CarryOutOne(const FolderPlan& plan, std::size_t i, int cancelled) {
        const PlannedEntry& planned = plan.entries[i];
        switch (planned.decision) {
            case Decision::AlreadyClean:
                return {Outcome::AlreadyClean, Reason::None, 0};
            case Decision::Refused:
                return {Outcome::NotRenamed, planned.reason, 0};
            case Decision::LeftOut:
                return {Outcome::LeftOut, planned.reason, 0};
            case Decision::Rename:
                break;
        }
        if (cancelled != 0) {
            return {Outcome::NotRenamed, Reason::SystemError, cancelled};
        }
        return RenameOne(plan, i, &placeholders);
    }

    // Asks for the rename of entry `i`, its fallbacks' steps told to `log`.
    RunReport::Result RenameOne(const FolderPlan& plan, std::size_t i, FallbackLog* log) {
        const int error = RenameWithoutReplacing(fs, handle, plan.names.c_str(i),
                                                 plan.newNames.c_str(i), log, &ways);
        if (error == 0 && fs.RenameUncertain(handle, plan.newNames.c_str(i))) {
            return {Outcome::MayBeRefused, Reason::FolderRenamesMayBeRefused, 0};
        }
        if (error == 0) {
            return {Outcome::Renamed, Reason::None, 0};
        }
        if (error == EEXIST) {
            return {Outcome::NotRenamed, Reason::TargetExists, 0};
        }
        return NotRenamedFor(error);
    }

    // Asks the observer until it answers yes once; from then on the run is stopped.
    bool Stopped() {
        if (!report.stopped() && observer.StopRequested()) {
            report.SetStopped();
        }
        return report.stopped();
    }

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

    void Report(FolderPlan plan, std::vector<RunReport::Result> results) {
        RememberForLaterMasks(plan, results);
        report.AddAll(std::move(plan.names), std::move(plan.newNames), std::move(results),
                      std::move(plan.keptBy), std::move(plan.album), std::move(plan.portable),
                      std::move(plan.pad));
    }

    // Remembers each entry whose name after this mask (the new one if renamed) a later mask
    // accepts.
    void RememberForLaterMasks(const FolderPlan& plan,
                               const std::vector<RunReport::Result>& results) {
        if (laterMasks.empty()) {
            return;
        }
        FileIdentity identity;
        for (std::size_t i = 0; i < plan.names.size(); ++i) {
            // A rename that may be refused was made all the same (in a preview's copy).
            const bool renamed = results[i].outcome == Outcome::Renamed ||
                                 results[i].outcome == Outcome::MayBeRefused;
            const NameList& names = renamed ? plan.newNames : plan.names;
            const std::string_view name = names[i];
            const bool later = std::any_of(laterMasks.begin(), laterMasks.end(),
                                           [&](const Mask& mask) { return mask.Accepts(name); });
            if (later) {
                const bool read = fs.Stat(handle, names.c_str(i), identity) == 0;
                met.Add(std::string(name), read ? &identity : nullptr);
            }
        }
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

RunReport RenameFolder(FileSystem& fs, int handle, std::span<const std::string_view> masks,
                       const RunChoices& choices, RunObserver& observer) {
    std::vector<Mask> accepted;
    for (const std::string_view mask : masks) {
        if (!mask.empty()) {
            accepted.emplace_back(mask);
        }
    }
    // Only the names some mask accepts are held.
    NameList listing;
    const int error = fs.ListEntries(handle, [&](std::string_view name) {
        if (!IsDotOrDotDot(name) &&
            std::any_of(accepted.begin(), accepted.end(),
                        [&](const Mask& mask) { return mask.Accepts(name); })) {
            listing.Add(name);
        }
    });
    if (error != 0) {
        // Renaming from a partial list would silently leave entries out.
        Progress progress(observer);
        progress.SetMaximum(0);
        RunReport report;
        report.SetDirectoryError(error);
        return report;
    }
    return RenameListedFolder(fs, handle, listing, masks, choices, observer);
}

RunReport RenameListedFolder(FileSystem& fs, int handle, const NameList& listing,
                             std::span<const std::string_view> masks, const RunChoices& choices,
                             RunObserver& observer, RenameWays* learned) {
    RunReport report;
    Progress progress(observer);
    const std::string ownJournal = OwnJournalName(fs, handle, observer);
    const LeftAlone leftAlone(choices.leftOut, ownJournal);
    MetEntries met;
    RunPlaceholders placeholders(met, observer.Fallbacks());
    RenameWays own;
    RenameWays& ways = learned != nullptr ? *learned : own;
    const std::size_t inFlight =
        choices.callsInFlight != 0 ? choices.callsInFlight : fs.CallsWorthKeepingInFlight(handle);
    MaskRun run{.fs = fs,
                .handle = handle,
                .naming = choices.naming,
                .leftAlone = leftAlone,
                .tags = choices.tags,
                .observer = observer,
                .progress = progress,
                .report = report,
                .met = met,
                .placeholders = placeholders,
                .ways = ways,
                .inFlight = inFlight,
                .laterMasks = {},
                .listing = &listing,
                .renamedListing = {}};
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
    return report;
}

RunReport RenameBatch(FileSystem& fs, const std::string& directoryPath,
                      std::span<const std::string_view> masks, const RunChoices& choices,
                      RunObserver& observer) {
    int handle = -1;
    if (const int error = fs.OpenDirectory(directoryPath, handle); error != 0) {
        Progress progress(observer);
        RunReport report;
        report.SetDirectoryError(error);
        return report;
    }
    // Closed on every way out, also when a list cannot grow (std::bad_alloc).
    struct Closer {
        FileSystem& fs;
        int handle;
        ~Closer() { fs.CloseDirectory(handle); }
    } closer{fs, handle};
    RunReport report = RenameFolder(fs, handle, masks, choices, observer);
    observer.RunEnded();
    return report;
}

}  // namespace kestrava
