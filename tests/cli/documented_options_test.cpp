// Every long option --help lists is also in the manual page and the bash completion, so that a
// new option cannot be documented in one place and forgotten in the others.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli_runner.h"

namespace kestrava::testing {
namespace {

std::string ReadSource(const std::string& path) {
    std::ifstream file(std::string(KESTRAVA_SOURCE_DIR) + "/" + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Whether `word` stands in `text` as a word of its own: "--undo", not the start of "--undone".
bool HasWord(const std::string& text, const std::string& word) {
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if (end == text.size() || (std::isalnum(static_cast<unsigned char>(text[end])) == 0 &&
                                   text[end] != '-' && text[end] != '\\')) {
            return true;
        }
    }
    return false;
}

// "--type" of "  -t,--type TEXT:{...} Excludes: ...", for each line of --help's option list.
std::vector<std::string> LongOptionsInHelp(const std::string& help) {
    std::vector<std::string> options;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("  -")) {
            continue;
        }
        std::istringstream names(line.substr(2, line.find(' ', 2) - 2));
        for (std::string name; std::getline(names, name, ',');) {
            if (name.starts_with("--")) {
                options.push_back(name);
            }
        }
    }
    return options;
}

TEST(CliDocumentedOptions, EachOptionOfTheHelpIsInTheManualPageAndTheCompletion) {
    const CliResult help = RunCli({"--help"});
    ASSERT_EQ(help.status, 0) << help.err;
    const std::vector<std::string> options = LongOptionsInHelp(help.out);
    ASSERT_GT(options.size(), 10U) << help.out;
    const std::string manual = ReadSource("packaging/kestrava-cli.1.in");
    const std::string completion = ReadSource("packaging/kestrava-cli.bash-completion");
    ASSERT_FALSE(manual.empty());
    ASSERT_FALSE(completion.empty());
    for (const std::string& option : options) {
        std::string inRoff;  // "--dry-run" is written "\-\-dry\-run" in the page
        for (const char c : option) {
            inRoff += c == '-' ? std::string("\\-") : std::string(1, c);
        }
        EXPECT_TRUE(HasWord(manual, inRoff)) << option << " is not in the manual page";
        EXPECT_TRUE(HasWord(completion, option)) << option << " is not in the bash completion";
    }
}

}  // namespace
}  // namespace kestrava::testing
