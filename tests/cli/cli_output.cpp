/*
 * Reads a folder tree into a set of relative paths, and JSON output into one value per line, for
 * tests to compare.
 */
#include "cli_output.h"

#include <filesystem>
#include <sstream>

namespace kestrava::testing {

std::set<std::string> Tree(const std::string& root) {
    std::set<std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        tree.insert(entry.path().lexically_relative(root).string() +
                    (entry.is_directory() ? "/" : ""));
    }
    return tree;
}

std::vector<nlohmann::json> JsonLines(const std::string& out) {
    std::vector<nlohmann::json> lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) {
        // parse throws on a blank or malformed line, so stray output cannot pass unnoticed.
        lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
}

}  // namespace kestrava::testing
