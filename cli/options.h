// What the command line asks for, parsed with CLI11.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "naming/naming_choices.h"

namespace kestrava::cli {

inline constexpr int kExitSuccess = 0;     // every entry met was renamed or already clean
inline constexpr int kExitNotRenamed = 1;  // at least one entry was not renamed (or put back)
inline constexpr int kExitUsage = 2;  // bad usage, or a directory or journal that cannot be read

struct Options {
    std::string directory = ".";
    std::vector<std::string> masks;  // the type's masks, or those given with --mask
    // -s, --use-tags, --album, --pad and --portable, written straight into the core's type
    kestrava::NamingChoices naming;
    bool dryRun = false;
    bool count = false;
    bool recursive = false;  // every folder below the directory too
    bool json = false;
    bool quiet = false;
    std::string journalPath;  // empty: no journal
    std::string undoPath;     // empty: a rename run (or a count), not an undo
    // Renames (and undo's steps) in flight at once in a folder; 0: as the file system suggests.
    std::size_t jobs = 0;
};

// Fills `options` from the command line. Returns the exit status when the program should end
// at once (help, version, or a usage error, which has then been reported on stderr).
std::optional<int> ParseOptions(int argc, char** argv, Options& options);

// The masks, as the core takes them; views into `options`.
std::vector<std::string_view> MaskViews(const Options& options);

}  // namespace kestrava::cli
