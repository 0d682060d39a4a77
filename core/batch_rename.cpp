#include "batch_rename.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "directory_search.h"
#include "name_cleaning.h"
#include "no_replace_rename.h"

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

struct MaskRun {
    FileSystem& fs;
    int handle;
    bool replaceEscapedSpaces;
    const LeftOutNames& leftOut;
    RunObserver& observer;
    Progress& progress;
    RunReport& report;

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
        entries.SortByBytes();

        NameList newNames;
        std::string newName;
        std::vector<bool> chosenToLeave(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            CleanFileName(entries[i], replaceEscapedSpaces, newName);
            newNames.Add(newName);
            chosenToLeave[i] = leftOut.Contains(entries[i]);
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
            report.AddAll(std::move(entries), std::move(newNames), std::move(results));
            return;
        }

        const auto asked = [&](std::size_t i) {
            return !chosenToLeave[i] && entries[i] != newNames[i] &&
                   RefusalBeforeRename(entries[i], newNames[i]) == Reason::None;
        };
        std::size_t planned = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            planned += asked(i) ? 1 : 0;
        }
        std::vector<PlannedRename> plan;
        plan.reserve(planned);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (asked(i)) {
                plan.push_back({entries[i], newNames[i]});
            }
        }
        const int cancelled = plan.empty() ? 0 : observer.BeforeRenames(fs, handle, plan);

        for (std::size_t i = 0; i < entries.size(); ++i) {
            // The first entry's question was asked before the plan.
            if (i > 0 && Stopped()) {
                results.push_back({Outcome::NotReached, Reason::None, 0});
                continue;
            }
            progress.Advance();
            if (chosenToLeave[i]) {
                results.push_back({Outcome::LeftOut, Reason::None, 0});
                continue;
            }
            results.push_back(
                RenameOne(entries[i], entries.c_str(i), newNames[i], newNames.c_str(i), cancelled));
        }
        report.AddAll(std::move(entries), std::move(newNames), std::move(results));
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
        const int error = RenameWithoutReplacing(fs, handle, cName, cNewName);
        if (error == 0) {
            return {Outcome::Renamed, Reason::None, 0};
        }
        if (error == EEXIST) {
            return {Outcome::NotRenamed, Reason::TargetExists, 0};
        }
        return {Outcome::NotRenamed, Reason::SystemError, error};
    }
};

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
    MaskRun run{fs, handle, options.replaceEscapedSpaces, leftOut, observer, progress, report};
    for (const std::string_view mask : masks) {
        if (!mask.empty()) {
            run.Run(mask);
        }
    }
    return report;
}

}  // namespace kestrava
