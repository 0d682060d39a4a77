// What a run of the real program leaves on disk and prints, read the way the tests compare it.
#pragma once

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

namespace kestrava::testing {

// Every entry below `root` by its relative path, folders ending in '/'.
std::set<std::string> Tree(const std::string& root);

// The lines of --json output, each parsed.
std::vector<nlohmann::json> JsonLines(const std::string& out);

}  // namespace kestrava::testing
