// -r through the real program: a library cleaned in one run, its output folder by folder, the
// count, and one undo for the whole tree.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli_output.h"
#include "cli_runner.h"
#include "temp_directory.h"
#include "without_privileges.h"

namespace kestrava::testing {
namespace {

// Runs kestrava-cli with -r over small trees on disk and checks what it prints, its exit status
// and the names it leaves. FillLibrary builds the layout that three of the tests share: nested
// folders that need cleaning themselves, a folder where a cleaned name is already taken, and a
// hidden folder. Parents are added before their children. The counts expected further down are
// worked out from this layout, so a file or folder added here can shift several of them; the last
// test builds a tree of its own.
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
    // Folders come deepest first, so a folder is renamed only after its contents and the paths
    // printed for them are still the old ones. The ten entries are five renamed (Deep, Intro,
    // Album, Artist, top), four clean (CD1, Other, Other/x.mp3 and .hidden itself, which counts as
    // an entry though it is not entered) and the one refused. The five folders are the top one,
    // Artist, Album, CD1 and Other.
    EXPECT_EQ(run.out,
              "'.hidden': not entered: a hidden folder\n"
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
    // The undo works backwards: '01 - Artist' has its old name again by the time the album inside
    // it is put back, so the path mixes an old folder name with a new entry name.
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
            // An object without a path becomes " -", and the set folds all of these into one
            // element. The lines for the left-out folders carry "folder" instead of "path", so
            // they end up there, as does an entry directly in the top folder.
            paths.insert(object.value("path_hex", "") + " " + object.value("path", "-"));
        }
    }
    // The hex is the bytes of the path printed after it, folder separators included as 2f, so both
    // forms are checked against each other.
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
    // Without "-t all" the folders keep their names, which leaves Deep, Intro and top; Other/03 -
    // x.mp3 is refused because x.mp3 exists, and that makes the status 1.
    EXPECT_EQ(summary["renamed"], 3);
    EXPECT_EQ(summary["dry_run"], true);
}

TEST(CliTree, CountsEntriesAndFoldersAndTellsAnUnreadableFolder) {
    TempDirectory dir;
    FillLibrary(dir);
    EXPECT_EQ(RunCli({"-r", "-c", dir.path()}).out,
              "'.hidden': not entered: a hidden folder\n5 entries in 5 folders\n");
    // With "-t all" the five files are joined by five folders, .hidden among them, which gives 10.
    // The hidden folder is reported on a line of its own but is not counted in
    // folders_not_entered.
    const CliResult json = RunCli({"-r", "-c", "--json", "-t", "all", dir.path()});
    EXPECT_EQ(json.out,
              "{\"folder\":\".hidden\",\"folder_hex\":\"2e68696464656e\",\"problem\":\"hidden_"
              "folder\"}\n"
              "{\"count\":10,\"folders\":5,\"folders_not_entered\":0,\"folders_unreadable\":0}\n");
    // A folder this user may not read, run as a user who is not root.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    // Root reads a folder whatever its mode, so mode 0 has an effect only for the user without
    // privileges below; the 0755 above lets that user into the top folder.
    ASSERT_EQ(::chmod(dir.PathOf("Other").c_str(), 0), 0);
    const std::string locked = AnswerWithoutPrivileges([&] {
        const CliResult result = RunCli({"-r", "-c", dir.path()});
        return std::to_string(result.status) + " " + result.out;
    });
    // The leading 1 is the exit status. Other takes its two files and itself out of the totals: 5
    // - 2 = 3 entries, 5 - 1 = 4 folders.
    EXPECT_EQ(locked,
              "1 '.hidden': not entered: a hidden folder\n'Other': cannot read folder: Permission "
              "denied\n3 entries in 4 folders, 1 unreadable\n");
}

// Hidden folders and symlinks to folders are left alone by choice: each is named, in people's
// lines and in JSON, and the run still succeeds. A symlink to a file is an entry like any other.
TEST(CliTree, NamesTheHiddenFoldersAndLinksItLeavesAloneAndStillSucceeds) {
    TempDirectory dir;
    dir.AddFile("01 a.mp3");
    dir.AddDirectory(".hidden");
    dir.AddFile(".hidden/02 b.mp3");
    dir.AddDirectory("sub");
    dir.AddFile("sub/03 c.mp3");
    dir.AddSymlink("link", "sub");
    // The target is relative to the link's own folder, so it means sub/03 c.mp3. This link is the
    // third entry counted below, beside the two plain files outside .hidden.
    dir.AddSymlink("sub/04 file link.mp3", "03 c.mp3");

    const CliResult count = RunCli({"-r", "-c", dir.path()});
    EXPECT_EQ(count.status, 0) << count.err;
    EXPECT_EQ(count.out,
              "'.hidden': not entered: a hidden folder\n"
              "'link': not entered: a symbolic link to a folder\n"
              "3 entries in 2 folders\n");

    const CliResult json = RunCli({"-r", "-n", "--json", dir.path()});
    EXPECT_EQ(json.status, 0) << json.err;
    std::istringstream lines(json.out);
    std::vector<nlohmann::json> leftAlone;
    for (std::string line; std::getline(lines, line);) {
        const nlohmann::json object = nlohmann::json::parse(line);
        if (object.contains("problem")) {
            leftAlone.push_back(object);
        } else if (object.contains("summary")) {
            // Folders left alone by choice stay out of both totals, in line with the status of 0.
            EXPECT_EQ(object["summary"]["folders_not_entered"], 0);
            EXPECT_EQ(object["summary"]["folders_unreadable"], 0);
        }
    }
    // Each inner pair of strings becomes a key and its value, so these are JSON objects compared
    // whole. The vector also fixes their order, .hidden before link.
    EXPECT_EQ(
        leftAlone,
        (std::vector<nlohmann::json>{
            {{"folder", ".hidden"}, {"folder_hex", "2e68696464656e"}, {"problem", "hidden_folder"}},
            {{"folder", "link"}, {"folder_hex", "6c696e6b"}, {"problem", "symbolic_link"}},
        }));

    const CliResult run = RunCli({"-r", dir.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "'.hidden': not entered: a hidden folder\n"
              "'link': not entered: a symbolic link to a folder\n"
              "'sub':\n"
              "'03 c.mp3' -> 'c.mp3'\n"
              "'04 file link.mp3' -> 'file link.mp3'\n"
              "'.':\n"
              "'01 a.mp3' -> 'a.mp3'\n"
              "3 renamed, 0 already clean, 0 not renamed in 2 folders\n");
    EXPECT_TRUE(Tree(dir.path()).count(".hidden/02 b.mp3"));
}

}  // namespace
}  // namespace kestrava::testing
