/*
 * Compares a name with its new name by text alone: first whether the new name is an untouched end
 * of the old one, then what digits the removed front holds.
 */
#include "naming/track_number_loss.h"

namespace kestrava {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

bool LosesMoreThanTrackNumber(std::string_view name, std::string_view newName,
                              bool frontIsTrackToken) {
    if (newName.size() > name.size() || !name.ends_with(newName)) {
        return true;
    }
    if (frontIsTrackToken) {
        return false;
    }
    const std::string_view removed = name.substr(0, name.size() - newName.size());
    if (!removed.empty() && IsDigit(removed.back())) {
        return true;
    }
    // Counts the places where a run of digits starts: "02 - 99 " gives 2 and "02 - " gives 1.
    int digitGroups = 0;
    for (std::size_t i = 0; i < removed.size(); ++i) {
        if (IsDigit(removed[i]) && (i == 0 || !IsDigit(removed[i - 1]))) {
            ++digitGroups;
        }
    }
    return digitGroups > 1;
}

}  // namespace kestrava
