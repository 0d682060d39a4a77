/*
 * Keeps a run's outcomes as parallel lists, one slot per entry, and joins the slots at one index
 * into an EntryReport on demand. Names, new names and results grow together; the lists for tags,
 * album, portable names and padding are each either empty or as long as the results. Add and
 * AddAll both keep that rule and the totals, so that reading needs no search and a total no count.
 */
#include "run/run_report.h"

#include <utility>

#include "naming/track_number_loss.h"

namespace kestrava {
namespace {

// An entry added without the album numbering.
constexpr AlbumEntry kNotNumbered{
    .track = std::nullopt, .reason = AlbumReason::None, .inDoubt = false};
// An entry added without the padding.
constexpr PadEntry kNotPadded{
    .track = std::nullopt, .reason = PadReason::NoTrackNumber, .inDoubt = false};

}  // namespace

// `index` must be below size(): the checks below tell only whether an optional list is in use, not
// whether the entry exists.
EntryReport RunReport::operator[](std::size_t index) const {
    const Result& result = results_[index];
    const KeptBy keptBy = index < keptBy_.size() ? keptBy_[index] : KeptBy::None;
    EntryReport entry{names_[index], newNames_[index], result.outcome, result.reason,
                      result.error,  keptBy,           std::nullopt,   AlbumReason::None};
    if (index < album_.size()) {
        entry.track = album_[index].track;
        entry.albumReason = album_[index].reason;
    }
    if (index < portable_.size()) {
        entry.portable = portable_[index];
    }
    if (index < pad_.size()) {
        entry.pad = pad_[index];
    }
    return entry;
}

bool EntryReport::LosesMoreThanTrackNumber() const {
    // Asked before the padding: a run that did both answers from the note, which was judged on the
    // name before the portable step changed it.
    if (portable.has_value()) {
        return name != newName && portable->losesMoreThanTrackNumber;
    }
    if (pad.has_value()) {
        return false;
    }
    return name != newName && kestrava::LosesMoreThanTrackNumber(name, newName, track.has_value());
}

void RunReport::Add(std::string_view name, std::string_view newName, Outcome outcome, Reason reason,
                    int error) {
    names_.Add(name);
    newNames_.Add(newName);
    results_.push_back({outcome, reason, error});
    // An optional list still empty stays so; AddAll fills in the earlier entries if a later list
    // needs it.
    if (!keptBy_.empty()) {
        keptBy_.push_back(KeptBy::None);
    }
    if (!album_.empty()) {
        album_.push_back(kNotNumbered);
    }
    if (!portable_.empty()) {
        portable_.push_back(PortableNote{});
    }
    if (!pad_.empty()) {
        pad_.push_back(kNotPadded);
    }
    ++totals_[static_cast<std::size_t>(outcome)];
}

void RunReport::AddAll(NameList names, NameList newNames, std::vector<Result> results,
                       std::vector<KeptBy> keptBy, std::vector<AlbumEntry> album,
                       std::vector<PortableNote> portable, std::vector<PadEntry> pad) {
    // Counted first, since `results` may be moved from below.
    for (const Result& result : results) {
        ++totals_[static_cast<std::size_t>(result.outcome)];
    }
    // Either side having the list is enough: the shorter one is filled with defaults. This must
    // come before `results_` grows, as its size is still the number of earlier entries.
    if (!keptBy.empty() || !keptBy_.empty()) {
        // Entries added without tags were kept by none.
        keptBy_.resize(results_.size(), KeptBy::None);
        keptBy.resize(results.size(), KeptBy::None);
        keptBy_.insert(keptBy_.end(), keptBy.begin(), keptBy.end());
    }
    if (!album.empty() || !album_.empty()) {
        album_.resize(results_.size(), kNotNumbered);
        album.resize(results.size(), kNotNumbered);
        album_.insert(album_.end(), album.begin(), album.end());
    }
    if (!portable.empty() || !portable_.empty()) {
        portable_.resize(results_.size(), PortableNote{});
        portable.resize(results.size(), PortableNote{});
        for (PortableNote& note : portable) {
            if (note.twinOf != PortableNote::kNoTwin) {
                // With 3 entries already held, a twin at 0 in the added list becomes 3. kNoTwin is
                // skipped, as adding to it would wrap round to a real index.
                note.twinOf += results_.size();  // from the added list's to the report's
            }
        }
        portable_.insert(portable_.end(), portable.begin(), portable.end());
    }
    if (!pad.empty() || !pad_.empty()) {
        pad_.resize(results_.size(), kNotPadded);
        pad.resize(results.size(), kNotPadded);
        pad_.insert(pad_.end(), pad.begin(), pad.end());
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
    // The first nonzero error stays; later ones are dropped.
    if (directoryError_ == 0) {
        directoryError_ = error;
    }
}

}  // namespace kestrava
