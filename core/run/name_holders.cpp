#include "run/name_holders.h"

#include <string>
#include <unordered_map>

#include "naming/portable_names.h"

namespace kestrava {
namespace {

// The name under which the run compared `newName` with the names taken: as FAT sees it when the
// run made names portable, else the bytes themselves.
std::string ComparedName(const EntryReport& entry) {
    return entry.portable.has_value() ? PortableClashKey(entry.newName)
                                      : std::string(entry.newName);
}

}  // namespace

std::vector<std::string_view> FindNameHolders(const RunReport& report) {
    std::vector<std::string_view> holders(report.size());
    std::unordered_map<std::string, std::string_view> takenBy;
    for (std::size_t i = 0; i < report.size(); ++i) {
        if (report[i].reason == Reason::TargetExists) {
            takenBy.emplace(ComparedName(report[i]), std::string_view());
        }
    }
    if (takenBy.empty()) {
        return holders;
    }
    for (std::size_t i = 0; i < report.size(); ++i) {
        const EntryReport entry = report[i];
        if (entry.outcome == Outcome::Renamed || entry.outcome == Outcome::MayBeRefused) {
            const auto taken = takenBy.find(ComparedName(entry));
            if (taken != takenBy.end() && taken->second.empty()) {
                taken->second = entry.name;
            }
        }
    }
    for (std::size_t i = 0; i < report.size(); ++i) {
        if (report[i].reason == Reason::TargetExists) {
            holders[i] = takenBy[ComparedName(report[i])];
        }
    }
    return holders;
}

}  // namespace kestrava
