// The journal and --undo through the real program: every name comes back, nothing is ever
// replaced, and a run killed half way can still be undone.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>

#include "cli_runner.h"
#include "temp_directory.h"

namespace kestrava::testing {
namespace {

// Takes the program through a journaled run and then --undo, comparing directory names, file
// contents, messages and exit status before and after. The tests cover a plain round trip, names
// taken or swapped in between, a journal in awkward places, a journal cut short or damaged, and a
// run killed in the middle. Most keep their files in a JournaledDirectory; ReadFile and WriteFile
// let a test inspect or alter the journal between the run and the undo. The names are noted before
// the run, since that is what the undo has to reach again.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The journal lives beside the directory, not in it, so that it is not one of its entries.
struct JournaledDirectory {
    TempDirectory directory;
    TempDirectory journalHome;
    // Members are initialised in the order they are declared, so journalHome has to stay above
    // this line. Only the path is made here; the program creates the file and refuses one that
    // exists.
    std::string journal = journalHome.PathOf("run.journal");
};

TEST(CliUndo, PutsEveryNameBackAndASecondUndoChangesNothing) {
    JournaledDirectory test;
    // The bytes FF and FE never occur in valid UTF-8, so this name comes back only if the journal
    // keeps names as raw bytes.
    for (const char* name : {"01 - Intro.mp3", "02 Intro.mp3", "03 \xFF\xFE.mp3", "Clean.mp3",
                             "04%20 Song.mp3", "%2005 Song.mp3", "06 x.txt"}) {
        test.directory.AddFile(name);
    }
    const std::set<std::string> before = test.directory.Names();

    const CliResult run = RunCli({"-s", "--journal", test.journal, test.directory.path()});
    ASSERT_EQ(run.status, 1) << run.out << run.err;  // "02 Intro.mp3" collides
    ASSERT_NE(test.directory.Names(), before);

    // The rename refused is no news: the run did not make it.
    const CliResult undo = RunCli({"--undo", test.journal});
    EXPECT_EQ(undo.status, 0) << undo.out << undo.err;
    EXPECT_EQ(Describe(test.directory.Names()), Describe(before));
    // Takes the last line: starting at size - 2 skips the final newline. For "a\nbc\n", of size 5,
    // the search from 3 finds the newline at 1 and the substring from 2 is "bc\n".
    EXPECT_EQ(undo.out.substr(undo.out.rfind('\n', undo.out.size() - 2) + 1),
              "4 restored, 0 already in place, 0 not restored\n")
        << undo.out;

    const CliResult again = RunCli({"--undo", test.journal, "--json"});
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_EQ(Describe(test.directory.Names()), Describe(before));
    // The four renames restored a moment ago now count as already in place, which is a success and
    // not a failure to restore.
    EXPECT_NE(again.out.find("{\"summary\":{\"restored\":0,\"already_in_place\":4,"
                             "\"not_restored\":0,\"volume_unknown\":false}}"),
              std::string::npos)
        << again.out;
}

TEST(CliUndo, RenamesBackOnlyTheSameFileAndNeverReplaces) {
    JournaledDirectory test;
    test.directory.AddFile("01 Kept.mp3", "first");
    test.directory.AddFile("02 Swapped.mp3", "second");
    test.directory.AddFile("03 Back.mp3", "third");
    ASSERT_EQ(RunCli({"--journal", test.journal, test.directory.path()}).status, 0);

    // Someone reuses an old name, and puts another file under a new name.
    test.directory.AddFile("01 Kept.mp3", "newcomer");
    // The file itself survives as elsewhere.mp3, but the journal knows it as Swapped.mp3. The undo
    // must neither search for it nor take the impostor for it, although the name it looks for
    // exists.
    ASSERT_EQ(std::rename(test.directory.PathOf("Swapped.mp3").c_str(),
                          test.directory.PathOf("elsewhere.mp3").c_str()),
              0);
    test.directory.AddFile("Swapped.mp3", "impostor");

    const CliResult undo = RunCli({"--undo", test.journal});

    EXPECT_EQ(undo.status, 1) << undo.out << undo.err;
    EXPECT_EQ(Describe(test.directory.Names()),
              "{01 Kept.mp3, 03 Back.mp3, Kept.mp3, Swapped.mp3, elsewhere.mp3}");
    EXPECT_EQ(test.directory.ContentOf("01 Kept.mp3"), "newcomer");
    EXPECT_EQ(test.directory.ContentOf("Kept.mp3"), "first");
    EXPECT_EQ(test.directory.ContentOf("Swapped.mp3"), "impostor");
    EXPECT_EQ(test.directory.ContentOf("03 Back.mp3"), "third");
    // The undo goes through the run backwards, 03 before 02 before 01, and a refusal does not stop
    // it from trying the rest. The two refusals make the status 1.
    EXPECT_EQ(undo.out,
              "'Back.mp3' -> '03 Back.mp3'\n"
              "'Swapped.mp3': not put back to '02 Swapped.mp3': another file bears the new name "
              "now\n"
              "'Kept.mp3': not put back to '01 Kept.mp3': another entry bears the old name\n"
              "1 restored, 0 already in place, 2 not restored\n");
}

TEST(CliJournal, AJournalInsideTheDirectoryIsLeftAloneAndStillUndoes) {
    TempDirectory directory;
    directory.AddFile("01 - Intro.mp3");
    // The name starts with a number on purpose: under "-t all" the journal would be an entry to
    // clean like any other, and renaming it would break the path that --undo is given below.
    const std::string journal = directory.PathOf("01 undo.journal");

    const CliResult run = RunCli({"-q", "-t", "all", "--journal", journal, directory.path()});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(Describe(directory.Names()), "{01 undo.journal, Intro.mp3}");

    const CliResult undo = RunCli({"--undo", journal});
    EXPECT_EQ(undo.status, 0) << undo.out << undo.err;
    EXPECT_EQ(Describe(directory.Names()), "{01 - Intro.mp3, 01 undo.journal}");
}

// The journal on a disk that fills up after its first lines (a tmpfs of one page): the run
// renames nothing it could not record, and says so.
TEST(CliJournal, ADiskThatFillsUpStopsTheRunBeforeAnyUnrecordedRename) {
    TempDirectory tiny;
    // Mounting needs privileges the test may lack, so a failure here skips the test instead of
    // failing it.
    if (::mount("kestrava-full", tiny.path().c_str(), "tmpfs", 0, "size=4k") != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << std::strerror(errno);
    }
    TempDirectory directory;
    for (int i = 1; i <= 100; ++i) {
        directory.AddFile(std::to_string(100 + i) + " - Track.mp3");
    }
    const auto before = directory.Names();
    const std::string journal = tiny.PathOf("run.journal");

    const CliResult run = RunCli({"-q", "--journal", journal, directory.path()});

    EXPECT_EQ(run.status, 1);
    // The reason is reported on stderr even under -q, so a quiet run does not hide that entries
    // were left as they were.
    EXPECT_EQ(run.err, "kestrava-cli: cannot write journal '" + journal +
                           "': No space left on device; the entries it could not record were not "
                           "renamed\n");
    EXPECT_EQ(directory.Names(), before);
    // The journal the stopped run left behind must still be accepted, and undoing it has nothing
    // to change.
    EXPECT_EQ(RunCli({"--undo", journal}).status, 0);
    EXPECT_EQ(directory.Names(), before);
    ::umount2(tiny.path().c_str(), MNT_DETACH);
}

TEST(CliJournal, AnExistingFileIsNeverReplaced) {
    JournaledDirectory test;
    test.directory.AddFile("01 Intro.mp3");
    WriteFile(test.journal, "precious");

    const CliResult run = RunCli({"--journal", test.journal, test.directory.path()});

    // Status 2 means the run never started; the full disk above gives 1 because that journal could
    // be created.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "kestrava-cli: cannot create journal '" + test.journal + "': File exists\n");
    EXPECT_EQ(ReadFile(test.journal), "precious");
    EXPECT_EQ(Describe(test.directory.Names()), "{01 Intro.mp3}");
}

TEST(CliUndo, LeavesOutALastLineCutShortButTrustsNoDamagedJournal) {
    const struct {
        const char* name;
        std::string lastLine;  // what replaces the journal's last line; "CUT" keeps 7 bytes of it
        int status;
        const char* message;
        const char* after;
    } cases[] = {
        {"CutShort", "CUT", 1, "its last line was cut short after line 4 and was left out",
         "{01 a.mp3, 02 b.mp3, c.mp3}"},
        {"Damaged", "12 34 zz 41\n", 2, "line 5 is damaged", "{a.mp3, b.mp3, c.mp3}"},
        {"PathForName", "1 2 2e2e2f782e6d7033 632e6d7033\n", 2, "line 5 is damaged",
         "{a.mp3, b.mp3, c.mp3}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JournaledDirectory test;
        for (const char* name : {"01 a.mp3", "02 b.mp3", "03 c.mp3"}) {
            test.directory.AddFile(name);
        }
        ASSERT_EQ(RunCli({"--journal", test.journal, test.directory.path()}).status, 0);
        // As a run killed before it noted any rename as made leaves it: the rename lines last.
        std::string journal = ReadFile(test.journal);
        // Everything from the first "done " on is dropped, although the three files have been
        // renamed. The undo therefore has to find out from the directory itself which of the
        // planned renames were made.
        journal.resize(journal.find("done "));
        // Start of the last remaining line; size - 2 steps over the newline that ends it. "CUT"
        // then keeps 7 bytes of that line and no newline, as a write broken off would.
        const std::size_t lastLine = journal.rfind('\n', journal.size() - 2) + 1;
        journal = journal.substr(0, lastLine) +
                  (c.lastLine == "CUT" ? journal.substr(lastLine, 7) : c.lastLine);
        WriteFile(test.journal, journal);

        const CliResult undo = RunCli({"--undo", test.journal});

        EXPECT_EQ(undo.status, c.status) << undo.out << undo.err;
        EXPECT_NE(undo.err.find(c.message), std::string::npos) << undo.err;
        EXPECT_EQ(Describe(test.directory.Names()), c.after);
    }
}

TEST(CliUndo, RestoresEveryNameAfterARunKilledHalfWay) {
    constexpr int kFiles = 20000;
    constexpr int kRenamedBeforeTheKill = kFiles / 2;
    JournaledDirectory test;
    char name[64];
    for (int i = 0; i < kFiles; ++i) {
        // File 7 is "00007 - Title 00007.mp3" and becomes "Title 00007.mp3". The second number
        // keeps the cleaned names from colliding, and the first letter tells a renamed file from
        // one not yet reached, which the count after the kill relies on.
        std::snprintf(name, sizeof name, "%05d - Title %05d.mp3", i, i);
        test.directory.AddFile(name, "");
    }
    const std::set<std::string> before = test.directory.Names();

    // strace kills the run on entering its next rename call, before the call runs: the kill lands
    // at the same rename however fast the machine is.
    CliResult killed;
    try {
        // With when=10001 the first 10000 renames go through and the next one is never carried
        // out. The trace goes to /dev/null so that stderr holds only messages, which the check for
        // "strace:" below needs. The filter names renameat2, so a program renaming through another
        // call would not be killed at all.
        killed = RunCliUnder(
            {"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=renameat2", "-e",
             "inject=renameat2:signal=KILL:when=" + std::to_string(kRenamedBeforeTheKill + 1)},
            {"--journal", test.journal, test.directory.path()});
    } catch (const std::runtime_error& error) {
        GTEST_SKIP() << error.what() << "; scripts/install-deps.sh installs strace";
    }
    // Here strace did start but could not trace, for instance where ptrace is forbidden; that says
    // nothing about the program, so the test is skipped.
    if (killed.signal == 0 && killed.err.starts_with("strace:")) {
        GTEST_SKIP() << "strace cannot trace the run here: " << killed.err;
    }
    // strace ends itself with the signal that killed the program it traced, so the kill is visible
    // through it.
    ASSERT_EQ(killed.signal, SIGKILL)
        << "the run was not killed at its rename " << kRenamedBeforeTheKill + 1 << "; it said:\n"
        << killed.out << killed.err;

    const std::set<std::string> afterKill = test.directory.Names();
    // A rename in place keeps the number of names, so a smaller set would mean that one file had
    // replaced another.
    ASSERT_EQ(afterKill.size(), before.size());
    const auto renamed = std::count_if(afterKill.begin(), afterKill.end(),
                                       [](const std::string& n) { return n[0] == 'T'; });
    ASSERT_EQ(renamed, kRenamedBeforeTheKill);

    const CliResult undo = RunCli({"--undo", test.journal, "--quiet"});

    EXPECT_EQ(undo.status, 0) << undo.err;
    // The 10000 renames made are reversed; the other 10000 were planned but not made, so their
    // files still bear the old names and count as already in place.
    EXPECT_EQ(undo.out, std::to_string(kRenamedBeforeTheKill) + " restored, " +
                            std::to_string(kFiles - kRenamedBeforeTheKill) +
                            " already in place, 0 not restored\n");
    // Comparing inside EXPECT_TRUE keeps a failure from printing the two large sets.
    EXPECT_TRUE(test.directory.Names() == before) << "names differ after undo";
}

}  // namespace
}  // namespace kestrava::testing
