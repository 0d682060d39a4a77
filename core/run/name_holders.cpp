#include "run/name_holders.h"

#include <unordered_map>

namespace kestrava {

std::vector<std::string_view> FindNameHolders(const RunReport& report) {
    std::vector<std::string_view> holders(report.size());
    std::unordered_map<std::string_view, std::string_view> takenBy;
    for (std::size_t i = 0; i < report.size(); ++i) {
        if (report[i].reason == Reason::TargetExists) {
            takenBy.emplace(report[i].newName, std::string_view());
        }
    }
    if (takenBy.empty()) {
        return holders;
    }
    for (std::size_t i = 0; i < report.size(); ++i) {
        const EntryReport entry = report[i];
        if (entry.outcome == Outcome::Renamed || entry.outcome == Outcome::MayBeRefused) {
            if (const auto taken = takenBy.find(entry.newName); taken != takenBy.end()) {
                taken->second = entry.name;
            }
        }
    }
    for (std::size_t i = 0; i < report.size(); ++i) {
        if (report[i].reason == Reason::TargetExists) {
            holders[i] = takenBy[report[i].newName];
        }
    }
    return holders;
}

}  // namespace kestrava
