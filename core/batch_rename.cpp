#include "batch_rename.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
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

struct MaskRun {
    FileSystem& fs;
    int handle;
    bool replaceEscapedSpaces;
    RunObserver& observer;
    Progress& progress;
    RunReport& report;

    void Run(std::string_view mask) {
        NameList entries;
        if (const int error = SearchDirectory(fs, handle, mask, entries); error != 0) {
            // Renaming from a partial list would silently leave entries out.
            report.SetDirectoryError(error);
            progress.SetMaximum(0);
            return;
        }
        entries.SortByBytes();
        progress.SetMaximum(entries.size());

        NameList newNames;
        std::string newName;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            CleanFileName(entries[i], replaceEscapedSpaces, newName);
            newNames.Add(newName);
        }
        const auto asked = [&](std::size_t i) {
            return entries[i] != newNames[i] &&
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

        std::vector<RunReport::Result> results;
        results.reserve(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            progress.Advance();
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

EntryReport RunReport::operator[](std::size_t index) const {
    const Result& result = results_[index];
    return {names_[index], newNames_[index], result.outcome, result.reason, result.error};
}

void RunReport::Add(std::string_view name, std::string_view newName, Outcome outcome, Reason reason,
                    int error) {
    names_.Add(name);
    newNames_.Add(newName);
    results_.push_back({outcome, reason, error});
    ++totals_[static_cast<std::size_t>(outcome)];
}

void RunReport::AddAll(NameList names, NameList newNames, std::vector<Result> results) {
    for (const Result& result : results) {
        ++totals_[static_cast<std::size_t>(result.outcome)];
    }
    if (results_.empty()) {
        names_ = std::move(names);
        newNames_ = std::move(newNames);
        results_ = std::move(results);
        return;
    }
    for (std::size_t i = 0; i < results.size(); ++i) {
        names_.Add(names[i]);
        newNames_.Add(newNames[i]);
        results_.push_back(results[i]);
    }
}

void RunReport::SetDirectoryError(int error) {
    if (directoryError_ == 0) {
        directoryError_ = error;
    }
}

std::string DescribeReason(const EntryReport& entry) {
    switch (entry.reason) {
        case Reason::None:
            return {};
        case Reason::TargetExists:
            return "an entry with the new name already exists";
        case Reason::WouldBeHidden:
            return "the new name would hide it (it starts with a dot)";
        case Reason::UnusableName:
            return "the new name would be empty, \".\" or \"..\"";
        case Reason::SystemError:
            return std::strerror(entry.error);
    }
    return {};
}

RunReport RenameBatch(FileSystem& fs, const std::string& directoryPath,
                      std::span<const std::string_view> masks, bool replaceEscapedSpaces,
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
    MaskRun run{fs, handle, replaceEscapedSpaces, observer, progress, report};
    for (const std::string_view mask : masks) {
        if (!mask.empty()) {
            run.Run(mask);
        }
    }
    return report;
}

}  // namespace kestrava
