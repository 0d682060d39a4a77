// What a rename run did to each entry it met, and the totals per outcome.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "naming/album_numbering.h"
#include "naming/name_list.h"
#include "naming/portable_names.h"
#include "naming/track_padding.h"
#include "tags/tag_source.h"

namespace kestrava {

enum class Outcome : std::uint8_t {
    Renamed,
    AlreadyClean,
    NotRenamed,
    LeftOut,     // the user chose to leave the entry alone; no rename was asked for
    NotReached,  // the run was stopped before it came to the entry
    // Only in a preview: the rename would be asked for, and the file system may refuse it
    // (`reason`), which cannot be known before it is asked.
    MayBeRefused,
};

enum class Reason : std::uint8_t {
    None,
    TargetExists,   // another entry already bears the new name
    WouldBeHidden,  // the new name starts with '.', the old one did not
    UnusableName,   // the new name is "", "." or ".."
    SystemError,    // the system refused the rename; see `error`
    // The entry was gone when the run came to it or while it was being renamed: another program
    // moved or removed it since the folder was listed (`error` ENOENT). Nothing the run made
    // for it is left.
    GoneMeanwhile,
    OwnJournal,  // (left out) the entry is this run's own journal
    // (may be refused) a folder, on a file system that may refuse to rename any (fusefat)
    FolderRenamesMayBeRefused,
};

// How many outcomes there are, for totals kept by outcome.
constexpr std::size_t kOutcomeCount = static_cast<std::size_t>(Outcome::MayBeRefused) + 1;

// What the portable-names step did to one entry's new name, after the rule that took the track
// number away.
struct PortableNote {
    PortableChanges changes{};
    // False when the name is not UTF-8: only the ASCII characters the rule replaces were touched.
    bool validUtf8 = true;
    // Whether the new name before this step took away more than a track number: the step's own
    // changes are shown apart and are not a loss to warn about.
    bool losesMoreThanTrackNumber = false;
    // An entry that keeps its name: the entry of the same report, met before it, that keeps a
    // name FAT and exFAT take for the same one, so that one of the two would not copy there;
    // else kNoTwin.
    static constexpr std::size_t kNoTwin = static_cast<std::size_t>(-1);
    std::size_t twinOf = kNoTwin;
};

struct EntryReport {
    std::string_view name;
    std::string_view newName;
    Outcome outcome;
    Reason reason;
    int error;  // errno when reason is SystemError, else 0
    // The tag that kept digits at the front of newName, when the run read tags.
    KeptBy keptBy = KeptBy::None;
    // In album mode: the track number newName lost, if any, and why newName is what it is.
    std::optional<AlbumTrack> track = std::nullopt;
    AlbumReason albumReason = AlbumReason::None;
    // When the run made names portable: what that did to newName.
    std::optional<PortableNote> portable = std::nullopt;
    // When the run padded track numbers: the track number kept, and why newName is what it is.
    std::optional<PadEntry> pad = std::nullopt;

    // Whether newName takes away more than a track number (LosesMoreThanTrackNumber): the
    // warning both front ends show. Never for an entry whose name stays, nor for one that lost
    // only the track token the album numbering read (`track`), nor for one whose track number
    // was padded (padding takes nothing away).
    bool LosesMoreThanTrackNumber() const;
};

// What a run did, entry by entry in the order it met them.
class RunReport {
public:
    std::size_t size() const { return results_.size(); }
    EntryReport operator[](std::size_t index) const;

    std::size_t renamed() const { return TotalOf(Outcome::Renamed); }
    std::size_t alreadyClean() const { return TotalOf(Outcome::AlreadyClean); }
    std::size_t notRenamed() const { return TotalOf(Outcome::NotRenamed); }
    std::size_t leftOut() const { return TotalOf(Outcome::LeftOut); }
    std::size_t notReached() const { return TotalOf(Outcome::NotReached); }
    std::size_t mayBeRefused() const { return TotalOf(Outcome::MayBeRefused); }
    std::size_t count(Outcome outcome) const { return TotalOf(outcome); }

    // The errno that kept the directory (or one mask's reading of it) from being read, else 0.
    int directoryError() const { return directoryError_; }
    // Whether the run was stopped before its end.
    bool stopped() const { return stopped_; }
    // The directory could be read, the run went to its end, and every entry met was renamed,
    // already clean or left out by choice (a preview: none may be refused either).
    bool succeeded() const {
        return directoryError_ == 0 && notRenamed() == 0 && mayBeRefused() == 0 && !stopped_;
    }

    struct Result {
        Outcome outcome;
        Reason reason;
        int error;
    };

    void Add(std::string_view name, std::string_view newName, Outcome outcome, Reason reason,
             int error);
    // Adds a whole list: `names[i]` met `results[i]`, with `newNames[i]` as its new name. The
    // lists are taken over rather than copied while the report is still empty. `keptBy` is
    // empty when no tags were read, else says for each entry which tag kept digits; `album` is
    // empty unless the run was in album mode, else holds each entry's numbering; `portable` is
    // empty unless the run made names portable, else holds what that did to each new name;
    // `pad` is empty unless the run padded track numbers, else holds each entry's padding.
    void AddAll(NameList names, NameList newNames, std::vector<Result> results,
                std::vector<KeptBy> keptBy = {}, std::vector<AlbumEntry> album = {},
                std::vector<PortableNote> portable = {}, std::vector<PadEntry> pad = {});
    void SetDirectoryError(int error);
    void SetStopped() { stopped_ = true; }

private:
    std::size_t TotalOf(Outcome outcome) const {
        return totals_[static_cast<std::size_t>(outcome)];
    }

    NameList names_;
    NameList newNames_;
    std::vector<Result> results_;
    // Empty until a run that read tags adds entries; then one for each entry.
    std::vector<KeptBy> keptBy_;
    // Empty until an album mode run adds entries; then one for each entry.
    std::vector<AlbumEntry> album_;
    // Empty until a run that made names portable adds entries; then one for each entry.
    std::vector<PortableNote> portable_;
    // Empty until a run that padded track numbers adds entries; then one for each entry.
    std::vector<PadEntry> pad_;
    std::array<std::size_t, kOutcomeCount> totals_{};
    int directoryError_ = 0;
    bool stopped_ = false;
};

}  // namespace kestrava
