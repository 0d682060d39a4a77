// A rename run over many files while another thread creates, deletes and renames entries in the
// same directory, and the check that no file was lost, duplicated, changed or replaced.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kestrava::testing {

struct ChaosOptions {
    std::size_t files = 10'000;
    // Whether the other party also renames files that the run is about to rename.
    bool renameOriginals = true;
};

struct ChaosResult {
    std::vector<std::string> problems;  // empty when every file is accounted for
    std::size_t met = 0;
    std::size_t renamed = 0;
    std::size_t targetExists = 0;  // many of them names the other party took first
    std::size_t systemErrors = 0;  // mostly entries the other party deleted or renamed
    std::size_t otherPartyOperations = 0;
    double seconds = 0;
};

// Fills the empty `directory` with `options.files` mp3 files of distinct contents, runs the
// real rename run over them while the other party works, and accounts for every file by its
// content afterwards.
ChaosResult RenameUnderChaos(const std::string& directory, const ChaosOptions& options);

}  // namespace kestrava::testing
