/*
 * Gathers the outcome of each entry in parallel lists, where one index means the same entry in all
 * of them, and keeps a running total per outcome. Entries come one at a time or in batches, and a
 * lookup joins the lists again.
 */
#include "run_report.h"

#include <utility>

namespace kestrava {

EntryReport RunReport::operator[](std::size_t index) const {
    const Result& result = results_[index];
    // `keptBy_` stays empty until a batch brings tag results, so a missing element reads as None.
    const KeptBy keptBy = index < keptBy_.size() ? keptBy_[index] : KeptBy::None;
    return {names_[index], newNames_[index], result.outcome, result.reason, result.error, keptBy};
}

void RunReport::Add(std::string_view name, std::string_view newName, Outcome outcome, Reason reason,
                    int error) {
    names_.Add(name);
    newNames_.Add(newName);
    results_.push_back({outcome, reason, error});
    if (!keptBy_.empty()) {
        keptBy_.push_back(KeptBy::None);
    }
    ++totals_[static_cast<std::size_t>(outcome)];
}

void RunReport::AddAll(NameList names, NameList newNames, std::vector<Result> results,
                       std::vector<KeptBy> keptBy) {
    // Counted first, since `results` may be moved from below.
    for (const Result& result : results) {
        ++totals_[static_cast<std::size_t>(result.outcome)];
    }
    // Must run before `results_` grows: with 3 entries held and 2 arriving, 3 Nones come first,
    // then the 2 new values.
    if (!keptBy.empty() || !keptBy_.empty()) {
        // Entries added without tags were kept by none.
        keptBy_.resize(results_.size(), KeptBy::None);
        keptBy.resize(results.size(), KeptBy::None);
        keptBy_.insert(keptBy_.end(), keptBy.begin(), keptBy.end());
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
