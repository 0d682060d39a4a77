// The entry a run's report holds for a name, for tests that look at one entry at a time.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "run/run_report.h"

namespace kestrava::testing {

// The report's entry for `name`; fails the test when there is none.
inline EntryReport EntryFor(const RunReport& report, std::string_view name) {
    for (std::size_t i = 0; i < report.size(); ++i) {
        if (report[i].name == name) {
            return report[i];
        }
    }
    ADD_FAILURE() << "no report entry for " << name;
    return {};
}

}  // namespace kestrava::testing
