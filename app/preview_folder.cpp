#include "preview_folder.h"

#include <algorithm>
#include <unordered_map>

#include "naming/portable_names.h"
#include "run/batch_rename.h"
#include "run/name_holders.h"

namespace {

// Parallel to `report` where names were made portable: for an entry refused because its new
// name is taken and no entry of the run takes it (`holders` empty), the name of an entry that
// keeps its own name and clashes with it on a stick. Empty when no entry is refused so.
std::vector<std::string_view> FindNameBearers(const kestrava::RunReport& report,
                                              const std::vector<std::string_view>& holders) {
    std::vector<std::size_t> refused;
    for (std::size_t i = 0; i < report.size(); ++i) {
        if (report[i].portable && report[i].reason == kestrava::Reason::TargetExists &&
            holders[i].empty()) {
            refused.push_back(i);
        }
    }
    if (refused.empty()) {
        return {};
    }
    std::unordered_multimap<std::string, std::string_view> kept;
    for (std::size_t i = 0; i < report.size(); ++i) {
        if (!WouldRename(report[i].outcome) || report[i].outcome == kestrava::Outcome::LeftOut) {
            kept.emplace(kestrava::PortableClashKey(report[i].name), report[i].name);
        }
    }
    std::vector<std::string_view> bearers(report.size());
    for (const std::size_t i : refused) {
        // The refused entry keeps its own name too, which may clash with its new one.
        const auto [first, last] = kept.equal_range(kestrava::PortableClashKey(report[i].newName));
        const auto other = std::find_if(
            first, last, [&](const auto& bearer) { return bearer.second != report[i].name; });
        if (other != last) {
            bearers[i] = other->second;
        }
    }
    return bearers;
}

}  // namespace

bool WouldRename(kestrava::Outcome outcome) {
    return outcome == kestrava::Outcome::Renamed || outcome == kestrava::Outcome::MayBeRefused ||
           outcome == kestrava::Outcome::LeftOut;
}

void RunPreview(PreviewFolder& folder, std::span<const std::string_view> masks,
                const kestrava::RunChoices& choices, kestrava::RunObserver& observer) {
    // The run renames within its file system: each preview starts from the names as read.
    kestrava::MemoryFileSystem copy = folder.names;
    kestrava::RunChoices run = choices;
    run.leftOut.assign(folder.leftOut.begin(), folder.leftOut.end());
    if (folder.tags) {
        run.tags = folder.tags.get();
    }
    folder.report = kestrava::RenameBatch(copy, folder.namesPath, masks, run, observer);
    folder.holders = kestrava::FindNameHolders(folder.report);
    folder.bearers = FindNameBearers(folder.report, folder.holders);
}
