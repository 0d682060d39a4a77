// -r through the real program: a library cleaned in one run, its output folder by folder, the
// count, and one undo for the whole tree.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "cli_runner.h"
#include "temp_directory.h"
#include "without_privileges.h"

namespace kestrava::testing {
namespace {

// Every entry below `root` by its relative path, folders ending in '/'.
std::set<std::string> Tree(const std::string& root) {
    std::set<std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        tree.insert(entry.path().lexically_relative(root).string() +
                    (entry.is_directory() ? "/" : ""));
    }
    return tree;
}

void FillLibrary(TempDirectory& dir) {
    for (const char* folder : {"01 - Artist", "01 - Artist/02 - Album",
                               "01 - Artist/02 - Album/CD1", "Other", ".hidden"}) {
        dir.AddDirectory(folder);
    }
    for (const char* file :
         {"01 - Artist/02 - Album/01 - Intro.mp3", "01 - Artist/02 - Album/CD1/02 - Deep.mp3",
          "Other/03 - x.mp3", "Other/x.mp3", ".hidden/04 - h.mp3", "05 top.mp3"}) {
        dir.AddFile(file);
    }
}

TEST(CliTree, CleansTheWholeTreeNamingEachFolderOnceAndOneUndoPutsItBack) {
    TempDirectory dir;
    TempDirectory home;
    FillLibrary(dir);
    const std::set<std::string> before = Tree(dir.path());
    const std::string journal = home.PathOf("run.journal");

    const CliResult run = RunCli({"-r", "-t", "all", "--journal", journal, dir.path()});
    EXPECT_EQ(run.status, 1) << run.out << run.err;  // Other/x.mp3 is taken
    EXPECT_EQ(run.out,
              "'01 - Artist/02 - Album/CD1':\n"
              "'02 - Deep.mp3' -> 'Deep.mp3'\n"
              "'01 - Artist/02 - Album':\n"
              "'01 - Intro.mp3' -> 'Intro.mp3'\n"
              "'01 - Artist':\n"
              "'02 - Album' -> 'Album'\n"
              "'Other':\n"
              "'03 - x.mp3': not renamed to 'x.mp3': an entry with the new name already exists\n"
              "'.':\n"
              "'01 - Artist' -> 'Artist'\n"
              "'05 top.mp3' -> 'top.mp3'\n"
              "5 renamed, 4 already clean, 1 not renamed in 5 folders\n");
    EXPECT_TRUE(Tree(dir.path()).count("Artist/Album/CD1/Deep.mp3"));
    EXPECT_TRUE(Tree(dir.path()).count(".hidden/04 - h.mp3"));

    const CliResult undo = RunCli({"--undo", journal});
    EXPECT_EQ(undo.status, 0) << undo.out << undo.err;
    EXPECT_EQ(Describe(Tree(dir.path())), Describe(before));
    EXPECT_NE(undo.out.find("'01 - Artist/Album' -> '02 - Album'\n"), std::string::npos)
        << undo.out;
}

TEST(CliTree, JsonCarriesEachPathAndTheFoldersLeftOut) {
    TempDirectory dir;
    FillLibrary(dir);
    dir.AddSymlink("link", "Other");
    const CliResult run = RunCli({"-r", "-n", "--json", dir.path()});
    EXPECT_EQ(run.status, 1) << run.err;
    std::istringstream lines(run.out);
    std::set<std::string> paths;
    nlohmann::json summary;
    for (std::string line; std::getline(lines, line);) {
        const nlohmann::json object = nlohmann::json::parse(line);
        if (object.contains("summary")) {
            summary = object["summary"];
        } else {
            paths.insert(object.value("path_hex", "") + " " + object.value("path", "-"));
        }
    }
    EXPECT_EQ(
        paths,
        (std::set<std::string>{
            "3031202d204172746973742f3032202d20416c62756d2f4344312f3032202d20446565702e6d7033 "
            "01 - Artist/02 - Album/CD1/02 - Deep.mp3",
            "3031202d204172746973742f3032202d20416c62756d2f3031202d20496e74726f2e6d7033 "
            "01 - Artist/02 - Album/01 - Intro.mp3",
            "4f746865722f3033202d20782e6d7033 Other/03 - x.mp3",
            "4f746865722f782e6d7033 Other/x.mp3", " -"}));
    EXPECT_EQ(summary["folders"], 5);
    EXPECT_EQ(summary["renamed"], 3);
    EXPECT_EQ(summary["dry_run"], true);
}

TEST(CliTree, CountsEntriesAndFoldersAndTellsAnUnreadableFolder) {
    TempDirectory dir;
    FillLibrary(dir);
    EXPECT_EQ(RunCli({"-r", "-c", dir.path()}).out, "5 entries in 5 folders\n");
    const CliResult json = RunCli({"-r", "-c", "--json", "-t", "all", dir.path()});
    EXPECT_EQ(json.out,
              "{\"count\":10,\"folders\":5,\"folders_not_entered\":0,\"folders_unreadable\":0}\n");
    // A folder this user may not read, run as a user who is not root.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir.PathOf("Other").c_str(), 0), 0);
    const std::string locked = AnswerWithoutPrivileges([&] {
        const CliResult result = RunCli({"-r", "-c", dir.path()});
        return std::to_string(result.status) + " " + result.out;
    });
    EXPECT_EQ(locked,
              "1 'Other': cannot read folder: Permission denied\n3 entries in 4 folders, 1 "
              "unreadable\n");
}

}  // namespace
}  // namespace kestrava::testing
