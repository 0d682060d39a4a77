// The rename run: every entry of the chosen masks in one directory gets its cleaned name, without
// ever replacing or losing an entry, and the caller learns what happened to each.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"
#include "name_list.h"

namespace kestrava {

enum class Outcome : std::uint8_t { Renamed, AlreadyClean, NotRenamed };

enum class Reason : std::uint8_t {
    None,
    TargetExists,   // another entry already bears the new name
    WouldBeHidden,  // the new name starts with '.', the old one did not
    UnusableName,   // the new name is "", "." or ".."
    SystemError,    // the system refused the rename; see `error`
};

struct EntryReport {
    std::string_view name;
    std::string_view newName;
    Outcome outcome;
    Reason reason;
    int error;  // errno when reason is SystemError, else 0
};

// What a run did, entry by entry in the order it met them.
class RunReport {
public:
    std::size_t size() const { return results_.size(); }
    EntryReport operator[](std::size_t index) const;

    std::size_t renamed() const { return totals_[0]; }
    std::size_t alreadyClean() const { return totals_[1]; }
    std::size_t notRenamed() const { return totals_[2]; }

    // The errno that kept the directory (or one mask's reading of it) from being read, else 0.
    int directoryError() const { return directoryError_; }
    // Every entry met was renamed or already clean, and the directory could be read.
    bool succeeded() const { return directoryError_ == 0 && notRenamed() == 0; }

    struct Result {
        Outcome outcome;
        Reason reason;
        int error;
    };

    void Add(std::string_view name, std::string_view newName, Outcome outcome, Reason reason,
             int error);
    // Adds a whole list: `names[i]` met `results[i]`, with `newNames[i]` as its new name. The
    // lists are taken over rather than copied while the report is still empty.
    void AddAll(NameList names, NameList newNames, std::vector<Result> results);
    void SetDirectoryError(int error);

private:
    NameList names_;
    NameList newNames_;
    std::vector<Result> results_;
    std::size_t totals_[3] = {0, 0, 0};
    int directoryError_ = 0;
};

// A short English text for why an entry was not renamed ("target exists", the system's text for
// its errno...); empty for entries that were renamed or already clean.
std::string DescribeReason(const EntryReport& entry);

struct PlannedRename {
    std::string_view from;
    std::string_view to;
};

// Progress and plan, as plain calls. The position is held within 0..maximum.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    virtual void SetMaximum(std::size_t maximum) { (void)maximum; }
    virtual void SetPosition(std::size_t position) { (void)position; }
    // Called once per mask, after its entries are read and before the first of its renames, with
    // the renames about to be asked for. A nonzero errno cancels them: each is then reported as
    // not renamed with that error.
    virtual int BeforeRenames(FileSystem& fs, int handle, std::span<const PlannedRename> plan) {
        (void)fs, (void)handle, (void)plan;
        return 0;
    }
};

// For each non-empty mask in order: reads the matching entries into a list sorted by their
// bytes (its size is the progress maximum), then asks for each entry's rename to its cleaned
// name, advancing the position once per entry. Names that clean to "", ".", ".." or to a hidden
// name are not renamed; an existing entry is never replaced.
RunReport RenameBatch(FileSystem& fs, const std::string& directoryPath,
                      std::span<const std::string_view> masks, bool replaceEscapedSpaces,
                      RunObserver& observer);

}  // namespace kestrava
