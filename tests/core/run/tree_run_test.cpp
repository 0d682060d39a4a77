// The run over a tree of real folders: which folders it enters and in what order, the preview
// against the run, the stop, the journal and undo (also after a kill at any call), and the bad
// trees: loops, mount points, folders that vanish or appear meanwhile, unreadable folders, names
// that are not text, and a tree deeper than PATH_MAX.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "forwarding_file_system.h"
#include "journal/hex_bytes.h"
#include "journal/journal.h"
#include "journal/journaling_observer.h"
#include "journal/undo.h"
#include "platform/file_types.h"
#include "run/batch_rename.h"
#include "run/tree_run.h"
#include "run/tree_walk.h"
#include "table_tags.h"
#include "temp_directory.h"
#include "without_privileges.h"

namespace kestrava {
namespace {

using testing::ForwardingFileSystem;
using testing::TempDirectory;

const std::string_view kAll[] = {"*.*"};
const std::string_view kMp3[] = {"*.mp3"};

// Every entry below `root` by its relative path, folders ending in '/', symlinks in '@', not
// following symlinks; with `contents`, files followed by '=' and their contents.
std::set<std::string> Tree(const std::string& root, bool contents = false) {
    std::set<std::string> tree;
    namespace fs = std::filesystem;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
        std::string path = it->path().lexically_relative(root).string();
        if (it->is_symlink()) {
            path += '@';
        } else if (it->is_directory()) {
            path += '/';
        } else if (contents) {
            std::ifstream file(it->path(), std::ios::binary);
            path += '=';
            path.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        tree.insert(path);
    }
    return tree;
}

// What a tree run tells, as lines: "path: name -> new name (outcome)" per entry, "done path"
// per folder, "skipped path problem errno".
class Recorder : public RunObserver {
public:
    std::vector<std::string> lines;
    std::vector<std::string> folders;  // in the order they were done
    std::vector<std::string> skipped;
    std::size_t renames = 0;
    std::function<bool()> stop;

    void FolderDone(std::string_view path, const RunReport& report) override {
        folders.emplace_back(path);
        for (std::size_t i = 0; i < report.size(); ++i) {
            lines.push_back(std::string(path) + ": " + std::string(report[i].name) + " -> " +
                            std::string(report[i].newName) + " (" +
                            std::to_string(static_cast<int>(report[i].outcome)) + ")");
        }
    }
    void FolderSkipped(std::string_view path, FolderProblem problem, int error) override {
        skipped.push_back(std::string(path) + " " + std::to_string(static_cast<int>(problem)) +
                          " " + std::to_string(error));
    }
    void Renamed(std::size_t) override { ++renames; }
    bool StopRequested() override { return stop && stop(); }
};

std::string Skip(std::string path, FolderProblem problem, int error) {
    return path + " " + std::to_string(static_cast<int>(problem)) + " " + std::to_string(error);
}

// An album library with the things a walk must leave alone.
void FillLibrary(TempDirectory& dir) {
    dir.AddFile("01 - top.mp3");
    dir.AddDirectory("01 - Artist");
    dir.AddDirectory("01 - Artist/02 - Album");
    dir.AddFile("01 - Artist/02 - Album/01 - Intro.mp3");
    dir.AddFile("01 - Artist/02 - Album/02 - Outro.ogg");
    dir.AddDirectory("01 - Artist/02 - Album/CD1");
    dir.AddFile("01 - Artist/02 - Album/CD1/03 - Deep.mp3");
    dir.AddDirectory("00 first");
    dir.AddFile("00 first/04 - a.mp3");
    dir.AddDirectory(".hidden");
    dir.AddFile(".hidden/05 - hidden.mp3");
    dir.AddSymlink("link", "01 - Artist");
    dir.AddSymlink("01 - Artist/loop", "..");
}

TEST(TreeRun, EntersFoldersDepthFirstInByteOrderAndCleansEachFolderAfterItsContents) {
    TempDirectory dir;
    FillLibrary(dir);
    Recorder recorder;
    const TreeReport report =
        RenameTree(SystemFileSystem(), dir.path(), kAll, TreeRunChoices{}, recorder);

    EXPECT_EQ(recorder.folders,
              (std::vector<std::string>{"00 first", "01 - Artist/02 - Album/CD1",
                                        "01 - Artist/02 - Album", "01 - Artist", ""}));
    // Left alone, and named.
    EXPECT_EQ(recorder.skipped,
              (std::vector<std::string>{Skip(".hidden", FolderProblem::HiddenFolder, 0),
                                        Skip("link", FolderProblem::SymbolicLink, 0),
                                        Skip("01 - Artist/loop", FolderProblem::SymbolicLink, 0)}));
    EXPECT_EQ(
        Tree(dir.path()),
        (std::set<std::string>{"top.mp3", "Artist/", "Artist/Album/", "Artist/Album/Intro.mp3",
                               "Artist/Album/Outro.ogg", "Artist/Album/CD1/",
                               "Artist/Album/CD1/Deep.mp3", "Artist/loop@", "first/", "first/a.mp3",
                               ".hidden/", ".hidden/05 - hidden.mp3", "link@"}));
    EXPECT_EQ(report.folders, 5u);
    EXPECT_EQ(report.renamed(), 8u);
    EXPECT_TRUE(report.succeeded());
}

// Folders previewed several at once (a share) are told in the walk's order, as one at a time.
TEST(TreeRun, PreviewTellsWhatTheRunDoesAndChangesNothing) {
    for (const auto& [masks, inFlight] :
         {std::pair{std::span<const std::string_view>(kAll), std::size_t{1}},
          std::pair{std::span<const std::string_view>(kMp3), std::size_t{1}},
          std::pair{std::span<const std::string_view>(kAll), std::size_t{8}},
          std::pair{std::span<const std::string_view>(kMp3), std::size_t{8}}}) {
        SCOPED_TRACE(inFlight);
        TempDirectory dir;
        FillLibrary(dir);
        dir.AddFile("01 - Artist/Intro.mp3");  // taken: one would not be renamed
        dir.AddFile("01 - Artist/01 - Intro.mp3");
        const auto before = Tree(dir.path());
        TreeRunChoices options;
        options.preview = true;
        options.run.callsInFlight = inFlight;
        Recorder preview;
        const TreeReport previewed =
            RenameTree(SystemFileSystem(), dir.path(), masks, options, preview);
        EXPECT_EQ(Tree(dir.path()), before);

        Recorder run;
        const TreeReport ran = RenameTree(SystemFileSystem(), dir.path(), masks, {}, run);
        EXPECT_EQ(preview.lines, run.lines);
        EXPECT_EQ(preview.folders, run.folders);
        EXPECT_EQ(previewed.totals, ran.totals);
        EXPECT_EQ(ran.notRenamed(), 1u);
    }
}

// A front end hands every tree run a way to its folders' tags; the run opens one for a folder
// only where the naming reads tags.
TEST(TreeRun, OpensAFoldersTagsOnlyWhereTheNamingReadsThem) {
    TempDirectory dir;
    FillLibrary(dir);
    for (const NamingChoices naming :
         {NamingChoices{}, NamingChoices{.replaceEscapedSpaces = true},
          NamingChoices{.useTags = true}, NamingChoices{.album = true}}) {
        std::size_t opened = 0;
        TreeRunChoices choices;
        choices.run.naming = naming;
        choices.preview = true;
        choices.tagsOf = [&opened](int) {
            ++opened;
            return std::make_unique<testing::TableTags>(std::map<std::string, EntryTags>{});
        };
        Recorder recorder;
        const TreeReport report =
            RenameTree(SystemFileSystem(), dir.path(), kAll, choices, recorder);
        EXPECT_EQ(opened, naming.useTags || naming.album ? report.folders : 0u);
        EXPECT_EQ(report.folders, 5u);
    }
}

// A folder read a second time through the same handle yields only "." and "..", as smbnetfs
// (SMB over FUSE) does after a rewind; the first read of each handle is the real one.
class ListedOnceFileSystem : public ForwardingFileSystem {
public:
    int OpenDirectory(const std::string& path, int& handle) override {
        const int error = real_.OpenDirectory(path, handle);
        listed_.erase(error == 0 ? handle : -1);
        return error;
    }
    int OpenSubdirectory(int handle, const char* name, int& subdirectory) override {
        const int error = real_.OpenSubdirectory(handle, name, subdirectory);
        listed_.erase(error == 0 ? subdirectory : -1);
        return error;
    }
    int ListEntries(int handle, const EntryVisitor& visit) override {
        return ListEntriesWithKind(handle, [&](std::string_view name, EntryKind) { visit(name); });
    }
    int ListEntriesWithKind(int handle, const KindedEntryVisitor& visit) override {
        if (!listed_.insert(handle).second) {
            ++rereads;
            visit(".", EntryKind::Directory);
            visit("..", EntryKind::Directory);
            return 0;
        }
        return real_.ListEntriesWithKind(handle, visit);
    }
    std::size_t rereads = 0;

private:
    std::set<int> listed_;
};

// Every run and count finds every entry where a folder gives its entries once only.
TEST(TreeRun, EveryFolderIsReadOnceByTheRunThePreviewAndTheCount) {
    const auto fill = [](TempDirectory& dir) {
        dir.AddFile("01 a.mp3");
        dir.AddFile("02 b.ogg");
        dir.AddDirectory("03 sub");
        dir.AddFile("03 sub/04 c.wav");
        dir.AddFile("03 sub/05 d.mp3");
    };
    const std::set<std::string> cleaned{"a.mp3", "b.ogg", "sub/", "sub/c.wav", "sub/d.mp3"};
    const std::span<const std::string_view> audio = MasksOf(FileType::AllAudio);
    for (const auto masks : {std::span<const std::string_view>(kAll), audio}) {
        SCOPED_TRACE(masks.size());
        TempDirectory dir;
        fill(dir);
        ListedOnceFileSystem fs;
        const TreeCount count = CountTree(fs, dir.path(), masks);
        EXPECT_EQ(count.entries, masks.size() == 1 ? 5u : 4u);
        EXPECT_EQ(count.folders, 2u);

        TreeRunChoices preview;
        preview.preview = true;
        Recorder previewed;
        EXPECT_EQ(RenameTree(fs, dir.path(), masks, preview, previewed).renamed(), count.entries);

        Recorder recorder;
        const TreeReport report = RenameTree(fs, dir.path(), masks, {}, recorder);
        EXPECT_EQ(report.renamed(), count.entries);
        EXPECT_TRUE(report.succeeded());
        EXPECT_EQ(recorder.lines, previewed.lines);
        if (masks.size() == 1) {
            EXPECT_EQ(Tree(dir.path()), cleaned);
        }
        EXPECT_EQ(fs.rereads, 0u);
    }

    // One folder, one read for all three masks of the audio types.
    TempDirectory dir;
    fill(dir);
    ListedOnceFileSystem fs;
    RunObserver observer;
    const RunReport report = RenameBatch(fs, DirectoryPath(dir.path()), audio, {}, observer);
    EXPECT_EQ(report.renamed(), 2u);
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"a.mp3", "b.ogg", "03 sub"}));
    EXPECT_EQ(fs.rereads, 0u);
}

TEST(TreeRun, StopEndsTheRunAfterTheEntryAtHandAndEntersNoFurtherFolder) {
    TempDirectory dir;
    FillLibrary(dir);
    Recorder recorder;
    recorder.stop = [&] { return recorder.renames == 2; };
    const TreeReport report = RenameTree(SystemFileSystem(), dir.path(), kAll, {}, recorder);
    EXPECT_TRUE(report.stopped);
    EXPECT_EQ(report.renamed(), 2u);
    // "00 first" holds one entry; the stop came in the next folder, and none was entered after.
    EXPECT_EQ(recorder.folders,
              (std::vector<std::string>{"00 first", "01 - Artist/02 - Album/CD1"}));
    EXPECT_TRUE(Tree(dir.path()).count("01 - Artist/02 - Album/01 - Intro.mp3"));
}

// Counted beforehand, the entries of the folders a stopped run never entered are not reached
// too: the report adds up to the tree.
TEST(TreeRun, AStoppedRunCountsTheEntriesOfFoldersNeverEnteredAsNotReached) {
    TempDirectory dir;
    FillLibrary(dir);
    const TreeCount count = CountTree(SystemFileSystem(), dir.path(), kAll, {}, {});
    Recorder recorder;
    recorder.stop = [&] { return recorder.renames == 2; };
    TreeRunChoices choices;
    choices.expectedEntries = count.entries;
    const TreeReport report = RenameTree(SystemFileSystem(), dir.path(), kAll, choices, recorder);
    ASSERT_TRUE(report.stopped);
    std::size_t total = 0;
    for (const std::size_t outcome : report.totals) {
        total += outcome;
    }
    EXPECT_EQ(total, count.entries);
    EXPECT_EQ(report.renamed(), 2u);
    EXPECT_GT(report.notReached(), 2u);
}

// The real file system, each journal flush left out: a deep tree flushes once per folder.
class UnflushedFileSystem : public ForwardingFileSystem {
public:
    int FlushJournal(int) override { return 0; }
};

// A run with a journal, then its undo; returns the undo's report.
struct JournaledRun {
    TreeReport run;
    UndoReport undo;
};
JournaledRun RunAndUndo(FileSystem& fs, const std::string& root, const std::string& journalPath,
                        std::span<const std::string_view> masks = kAll) {
    JournaledRun result;
    {
        JournalWriter writer;
        EXPECT_EQ(writer.Create(fs, journalPath, root), 0);
        RunObserver progress;
        JournalingObserver observer(progress, &writer, journalPath);
        result.run = RenameTree(fs, root, masks, {}, observer);
        EXPECT_EQ(observer.journalError(), 0);
    }
    Journal journal;
    EXPECT_EQ(ReadJournal(journalPath, journal).problem, JournalProblem::None);
    result.undo = UndoJournal(fs, journal);
    return result;
}

TEST(TreeUndo, PutsTheWholeTreeBackFolderRenamesIncluded) {
    TempDirectory home;
    TempDirectory dir;
    FillLibrary(dir);
    // Names that are not text, at every level.
    const std::string odd = "01\n\xff odd";
    dir.AddDirectory(odd);
    dir.AddDirectory(odd + "/" + odd);
    dir.AddFile(odd + "/" + odd + "/02\n\xfe.mp3");
    const auto before = Tree(dir.path());
    const JournaledRun result = RunAndUndo(SystemFileSystem(), dir.path(), home.PathOf("journal"));
    EXPECT_EQ(result.run.renamed(), 11u);
    EXPECT_EQ(result.undo.count(UndoOutcome::Restored), 11u);
    EXPECT_EQ(result.undo.count(UndoOutcome::NotRestored), 0u);
    EXPECT_EQ(Tree(dir.path()), before);
}

// Each folder line leads from the folder before it; the previous format has none.
TEST(TreeJournal, FolderLinesLeadFromFolderToFolderAndVersionThreeStillReads) {
    TempDirectory home;
    const std::string rename = " 2 3 4 5 " + ToHex("01 x.mp3") + " " + ToHex("x.mp3") + "\n";
    std::ofstream(home.PathOf("v4"))
        << "kestrava-journal 4\ndirectory 2f\n"
        << "folder 0 " << ToHex("a/b") << "\n1" << rename << "folder 1 " << ToHex("c") << "\n2"
        << rename << "folder 2 \n3" << rename;
    std::ofstream(home.PathOf("v3")) << "kestrava-journal 3\ndirectory 2f\n4" << rename;
    Journal v4;
    ASSERT_EQ(ReadJournal(home.PathOf("v4"), v4).problem, JournalProblem::None);
    ASSERT_EQ(v4.entries.size(), 3u);
    EXPECT_EQ(v4.PathOf(v4.entries[0].folder), "a/b");
    EXPECT_EQ(v4.PathOf(v4.entries[1].folder), "a/c");
    EXPECT_EQ(v4.PathOf(v4.entries[2].folder), "");
    Journal v3;
    ASSERT_EQ(ReadJournal(home.PathOf("v3"), v3).problem, JournalProblem::None);
    ASSERT_EQ(v3.entries.size(), 1u);
    EXPECT_EQ(v3.entries[0].folder, 0u);
    EXPECT_EQ(v3.entries[0].newName, "x.mp3");
}

struct Killed {};

// The kinds of file system the run's fallbacks meet, over the real one.
enum class Kind {
    NoReplace,  // the kernel's: the no-replace flag
    LinksOnly,  // bindfs, ntfs-3g: no such flag, hard links
    // sshfs: hard links, but each name looked up gets a number of its own, times come in whole
    // seconds, and the volume has no identity
    ShareLinks,
    // FAT and exFAT over FUSE: neither, a number for each name, no volume identity; folders get
    // new times as their entries are put back
    FatLike,
};

// The real file system as `kind` shows it, killed right before its call numbered `killAt` (from
// 1; 0: never).
class KilledFileSystem : public UnflushedFileSystem {
public:
    explicit KilledFileSystem(Kind kind) : kind_(kind) {}
    std::size_t calls = 0;
    // From now on, counting calls from 1.
    void KillAt(std::size_t call) {
        calls = 0;
        killAt_ = call;
    }

    int OpenSubdirectory(int handle, const char* name, int& subdirectory) override {
        Count();
        return real_.OpenSubdirectory(handle, name, subdirectory);
    }
    int ListEntriesWithKind(int handle, const KindedEntryVisitor& visit) override {
        Count();
        return real_.ListEntriesWithKind(handle, visit);
    }
    int ListEntries(int handle, const EntryVisitor& visit) override {
        Count();
        return real_.ListEntries(handle, visit);
    }
    int RenameNoReplace(int handle, const char* from, const char* to) override {
        Count();
        return kind_ != Kind::NoReplace ? EINVAL : real_.RenameNoReplace(handle, from, to);
    }
    int Link(int handle, const char* from, const char* to) override {
        Count();
        return kind_ == Kind::FatLike ? EPERM : real_.Link(handle, from, to);
    }
    int Unlink(int handle, const char* name) override {
        Count();
        return real_.Unlink(handle, name);
    }
    int CreateExclusive(int handle, const char* name, bool directory) override {
        Count();
        return real_.CreateExclusive(handle, name, directory);
    }
    int RenameReplacing(int handle, const char* from, const char* to) override {
        Count();
        return real_.RenameReplacing(handle, from, to);
    }
    int RemoveDirectory(int handle, const char* name) override {
        Count();
        return real_.RemoveDirectory(handle, name);
    }
    int Stat(int handle, const char* name, FileIdentity& identity) override {
        Count();
        const int error = real_.Stat(handle, name, identity);
        if (kind_ == Kind::ShareLinks || kind_ == Kind::FatLike) {
            identity.inode = std::hash<std::string_view>()(name) | 1;
            identity.modified_ns -= identity.modified_ns % 1'000'000'000;
        }
        return error;
    }
    int VolumeIdentity(int handle, std::uint64_t& volume) override {
        return kind_ == Kind::ShareLinks || kind_ == Kind::FatLike
                   ? ENOSYS
                   : real_.VolumeIdentity(handle, volume);
    }
    int AppendToJournal(int fd, std::string_view bytes) override {
        Count();
        return FileSystem::AppendToJournal(fd, bytes);
    }

private:
    void Count() {
        if (++calls == killAt_) {
            throw Killed{};
        }
    }
    std::size_t killAt_ = 0;
    Kind kind_;
};

TEST(TreeUndo, PutsBackEveryNameWhereverTheRunWasKilled) {
    // Rivals among empty files and among empty folders: one takes the name, the other is
    // refused.
    const auto fill = [](TempDirectory& dir) {
        dir.AddDirectory("01 a");
        dir.AddFile("01 a/01 x.mp3", "x");
        dir.AddFile("01 a/#01 Empty.mp3", "");
        dir.AddFile("01 a/01 Empty.mp3", "");
        dir.AddDirectory("01 a/02 b");
        dir.AddFile("01 a/02 b/03 y.mp3", "y");
        dir.AddFile("04 z.mp3", "z");
        dir.AddDirectory("#05 e");
        dir.AddDirectory("05 e");
    };
    const std::pair<Kind, const char*> kinds[] = {{Kind::NoReplace, "no-replace rename"},
                                                  {Kind::LinksOnly, "links only"},
                                                  {Kind::ShareLinks, "share with links"},
                                                  {Kind::FatLike, "FAT-like"}};
    for (const auto& [kind, label] : kinds) {
        SCOPED_TRACE(label);
        std::size_t calls = 0;
        {
            TempDirectory home;
            TempDirectory dir;
            fill(dir);
            const auto before = Tree(dir.path(), true);
            KilledFileSystem fs(kind);
            const JournaledRun whole = RunAndUndo(fs, dir.path(), home.PathOf("journal"));
            ASSERT_EQ(whole.run.renamed(), 7u);
            EXPECT_EQ(Tree(dir.path(), true), before);
            calls = fs.calls;
        }
        for (std::size_t killAt = 1; killAt <= calls; ++killAt) {
            SCOPED_TRACE("killed before call " + std::to_string(killAt));
            TempDirectory home;
            TempDirectory dir;
            fill(dir);
            const auto before = Tree(dir.path(), true);
            const std::string path = home.PathOf("journal");
            KilledFileSystem fs(kind);
            {
                JournalWriter writer;
                ASSERT_EQ(writer.Create(fs, path, dir.path()), 0);
                fs.KillAt(killAt);
                RunObserver progress;
                JournalingObserver observer(progress, &writer, path);
                try {
                    RenameTree(fs, dir.path(), kAll, {}, observer);
                } catch (const Killed&) {
                }
            }
            fs.KillAt(0);
            Journal journal;
            ASSERT_EQ(ReadJournal(path, journal).problem, JournalProblem::None);
            const UndoReport undo = UndoJournal(fs, journal);
            EXPECT_EQ(undo.count(UndoOutcome::PlaceholderNotRemoved), 0u);
            // Killed between its link and the journal's word of it, where two names of one
            // file look like two files, a file is left under both names: undo says which.
            auto after = Tree(dir.path(), true);
            for (const UndoResult& result : undo.results) {
                if (result.outcome != UndoOutcome::NotRestored) {
                    continue;
                }
                EXPECT_EQ(result.reason, UndoReason::PerhapsBothNames);
                EXPECT_EQ(kind, Kind::ShareLinks);
                const std::string folder = journal.PathOf(result.entry->folder);
                const std::string prefix = folder.empty() ? "" : folder + "/";
                const auto old = after.lower_bound(prefix + result.entry->oldName + "=");
                ASSERT_NE(old, after.end());
                const std::string contents = old->substr(old->find('=') + 1);
                EXPECT_EQ(after.erase(prefix + result.entry->newName + "=" + contents), 1u);
            }
            EXPECT_EQ(after, before);
            // Undone twice: nothing more to do, and nothing to complain about, though putting
            // the entries back gave their folders other times.
            const UndoReport again = UndoJournal(fs, journal);
            EXPECT_EQ(again.count(UndoOutcome::Restored), 0u);
            EXPECT_EQ(again.count(UndoOutcome::NotRestored), undo.count(UndoOutcome::NotRestored));
            EXPECT_EQ(again.count(UndoOutcome::PlaceholderRemoved), 0u);
        }
    }
}

// Another program removes a folder the walk has listed but not reached, and makes a folder
// after the walk listed its parent.
class MeddledFileSystem : public ForwardingFileSystem {
public:
    std::function<void()> beforeFirstRename;
    int RenameNoReplace(int handle, const char* from, const char* to) override {
        if (beforeFirstRename) {
            std::exchange(beforeFirstRename, nullptr)();
        }
        return real_.RenameNoReplace(handle, from, to);
    }
};

TEST(TreeRun, AFolderRemovedOrAddedMeanwhileIsToldAndNothingIsLostOrRenamedTwice) {
    TempDirectory dir;
    TempDirectory elsewhere;
    dir.AddDirectory("a");
    dir.AddFile("a/01 a.mp3");
    dir.AddDirectory("c");
    dir.AddFile("c/01 c.mp3");
    MeddledFileSystem fs;
    fs.beforeFirstRename = [&] {
        ASSERT_EQ(std::rename(dir.PathOf("c").c_str(), elsewhere.PathOf("c").c_str()), 0);
        dir.AddDirectory("b");
        dir.AddFile("b/01 b.mp3");
    };
    Recorder recorder;
    const TreeReport report = RenameTree(fs, dir.path(), kMp3, {}, recorder);
    EXPECT_EQ(recorder.skipped,
              (std::vector<std::string>{Skip("c", FolderProblem::Unreadable, ENOENT)}));
    EXPECT_EQ(recorder.folders, (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(report.renamed(), 1u);
    EXPECT_EQ(report.foldersUnreadable, 1u);
    EXPECT_FALSE(report.succeeded());
    EXPECT_EQ(Tree(dir.path()), (std::set<std::string>{"a/", "a/a.mp3", "b/", "b/01 b.mp3"}));
    EXPECT_EQ(Tree(elsewhere.path()), (std::set<std::string>{"c/", "c/01 c.mp3"}));
}

// The listing of one folder breaks off after its first name, as a failing disk does.
class BrokenListing : public ForwardingFileSystem {
public:
    explicit BrokenListing(const std::string& folder) {
        struct stat info {};
        ::stat(folder.c_str(), &info);
        inode_ = info.st_ino;
    }
    int ListEntriesWithKind(int handle, const KindedEntryVisitor& visit) override {
        FileIdentity folder;
        real_.HandleIdentity(handle, folder);
        if (folder.inode != inode_) {
            return real_.ListEntriesWithKind(handle, visit);
        }
        visit("01 y.mp3", EntryKind::Other);
        return EIO;
    }

private:
    ino_t inode_ = 0;
};

TEST(TreeRun, AFolderReadOnlyInPartIsNeitherCountedNorRun) {
    TempDirectory dir;
    for (const char* folder : {"a", "b"}) {
        dir.AddDirectory(folder);
        dir.AddFile(std::string(folder) + "/01 y.mp3");
        dir.AddDirectory(std::string(folder) + "/sub");
    }
    BrokenListing fs(dir.PathOf("b"));
    const TreeCount count = CountTree(fs, dir.path(), kMp3);
    EXPECT_EQ(count.entries, 1u);
    EXPECT_EQ(count.folders, 3u);  // the chosen one, a and a/sub
    EXPECT_EQ(count.foldersUnreadable, 1u);

    Recorder recorder;
    const TreeReport report = RenameTree(fs, dir.path(), kMp3, {}, recorder);
    EXPECT_EQ(recorder.skipped,
              (std::vector<std::string>{Skip("b", FolderProblem::Unreadable, EIO)}));
    EXPECT_EQ(report.renamed(), 1u);
    EXPECT_TRUE(Tree(dir.path()).count("b/01 y.mp3"));
}

TEST(TreeRun, AnUnreadableFolderIsToldAndTheRestGoesOn) {
    TempDirectory dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    for (const char* folder : {"a", "locked", "z"}) {
        dir.AddDirectory(folder);
        dir.AddFile(std::string(folder) + "/01 x.mp3");
        ASSERT_EQ(::chmod(dir.PathOf(folder).c_str(), 0777), 0);
    }
    ASSERT_EQ(::chmod(dir.PathOf("locked").c_str(), 0), 0);
    const std::string answer = testing::AnswerWithoutPrivileges([&] {
        Recorder recorder;
        const TreeReport report = RenameTree(SystemFileSystem(), dir.path(), kMp3, {}, recorder);
        std::string told;
        for (const std::string& line : recorder.skipped) {
            told += line + ";";
        }
        return told + std::to_string(report.renamed());
    });
    EXPECT_EQ(answer, Skip("locked", FolderProblem::Unreadable, EACCES) + ";2");
    EXPECT_EQ(Tree(dir.path()).count("z/x.mp3"), 1u);
}

TEST(TreeWalk, NeverEntersASymlinkLoop) {
    TempDirectory dir;
    dir.AddDirectory("a");
    dir.AddFile("a/01 x.mp3");
    dir.AddSymlink("a/up", "..");
    dir.AddSymlink("a/self", ".");
    dir.AddSymlink("a/ring1", "ring2");
    dir.AddSymlink("a/ring2", "ring1");
    const TreeCount count = CountTree(SystemFileSystem(), dir.path(), kAll);
    EXPECT_EQ(count.folders, 2u);
    EXPECT_EQ(count.entries, 6u);
    EXPECT_EQ(count.foldersUnreadable + count.foldersSkipped, 0u);
}

// Everything a walk tells its visitor, in order; it stops after `visits` visits.
class WalkRecorder : public TreeVisitor {
public:
    explicit WalkRecorder(std::size_t visits) : visits_(visits) {}
    bool StopRequested() override { return visited_ >= visits_; }
    void Met(std::string_view name) override { listing_.insert(std::string(name)); }
    void Listed(int error) override {
        std::string line("listed");
        for (const std::string& name : listing_) {
            line += ' ' + name;
        }
        lines.push_back(line + " -> " + std::to_string(error));
        listing_.clear();
    }
    void Visit(FileSystem&, int, std::string_view path, const NameList& listing) override {
        ++visited_;
        lines.push_back("visit '" + std::string(path) + "' " + std::to_string(listing.size()));
    }
    void Skipped(std::string_view path, FolderProblem problem, int error) override {
        lines.push_back(Skip(std::string(path), problem, error));
    }
    std::vector<std::string> lines;

private:
    std::size_t visits_;
    std::size_t visited_ = 0;
    std::set<std::string> listing_;  // a folder's names, in any order
};

std::size_t OpenDescriptors() {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                      std::filesystem::directory_iterator()));
}

// Reading subfolders ahead, as on a share, tells the visitor what the walk one folder at a time
// tells, in the same order: past windows of siblings, hidden folders, symlinks to folders and
// loops, a file where a folder was, a listing cut short; and a walk stopped anywhere leaves no
// folder open.
TEST(TreeWalk, ReadingAheadTellsWhatReadingOneAtATimeTells) {
    TempDirectory dir;
    for (int i = 0; i < 8; ++i) {
        const std::string folder = "album " + std::to_string(i);
        dir.AddDirectory(folder);
        dir.AddFile(folder + "/01 x.mp3");
        if (i % 3 == 0) {
            dir.AddDirectory(folder + "/cd " + std::to_string(i));
            dir.AddFile(folder + "/cd " + std::to_string(i) + "/02 y.mp3");
        }
    }
    dir.AddDirectory(".hidden");
    dir.AddSymlink("link", "album 1");
    dir.AddSymlink("album 2/up", "..");
    dir.AddFile("plain");
    BrokenListing fs(dir.PathOf("album 4"));

    WalkRecorder oneAtATime(1000);
    ASSERT_EQ(WalkTree(fs, dir.path(), oneAtATime, 1), 0);
    ASSERT_GT(oneAtATime.lines.size(), 20u);
    const std::size_t descriptors = OpenDescriptors();
    for (const std::size_t visits : {1000, 0, 1, 4, 9}) {
        SCOPED_TRACE(visits);
        WalkRecorder oneByOne(visits);
        WalkRecorder ahead(visits);
        ASSERT_EQ(WalkTree(fs, dir.path(), oneByOne, 1), 0);
        ASSERT_EQ(WalkTree(fs, dir.path(), ahead, 3), 0);
        EXPECT_EQ(ahead.lines, oneByOne.lines);
        EXPECT_EQ(OpenDescriptors(), descriptors);
    }
}

// Mounts that tell what they are; unmounted at the end.
class Mounts {
public:
    ~Mounts() {
        for (auto it = points_.rbegin(); it != points_.rend(); ++it) {
            ::umount2(it->c_str(), MNT_DETACH);
        }
    }
    bool Mount(const std::string& source, const std::string& at, const char* type,
               unsigned long flags) {
        if (::mount(source.c_str(), at.c_str(), type, flags, nullptr) != 0) {
            return false;
        }
        points_.push_back(at);
        return true;
    }

private:
    std::vector<std::string> points_;
};

TEST(TreeWalk, LeavesOutABindMountOfItselfAndAnotherFileSystem) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting needs root";
    }
    TempDirectory dir;
    dir.AddDirectory("a");
    dir.AddFile("a/01 x.mp3");
    dir.AddDirectory("a/inner");
    dir.AddDirectory("other");
    Mounts mounts;
    if (!mounts.Mount(dir.path(), dir.PathOf("a/inner"), nullptr, MS_BIND) ||
        !mounts.Mount("kestrava-test", dir.PathOf("other"), "tmpfs", 0)) {
        GTEST_SKIP() << "cannot mount here: " << std::strerror(errno);
    }
    Recorder recorder;
    const TreeReport report = RenameTree(SystemFileSystem(), dir.path(), kMp3, {}, recorder);
    EXPECT_EQ(recorder.skipped,
              (std::vector<std::string>{Skip("a/inner", FolderProblem::AlreadyMet, 0),
                                        Skip("other", FolderProblem::OtherFileSystem, 0)}));
    EXPECT_EQ(report.renamed(), 1u);
    EXPECT_EQ(report.foldersSkipped, 2u);
}

// A chain of `depth` folders "01 d", each holding "01 x.mp3", made and removed one level at a
// time, since no path reaches its bottom.
class DeepTree {
public:
    DeepTree(const std::string& root, std::size_t depth) : root_(root) {
        int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (std::size_t level = 0; level < depth && fd >= 0; ++level) {
            ::close(::openat(fd, "01 x.mp3", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
            ::mkdirat(fd, "01 d", 0755);
            const int next = ::openat(fd, "01 d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = next;
        }
        ::close(fd);
    }
    // Each level's names, top down: the entries other than the folder, and the folder's name.
    std::vector<std::string> Levels() const {
        std::vector<std::string> levels;
        int fd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        while (fd >= 0) {
            std::string names;
            std::string folder;
            for (const std::string& name : NamesIn(fd)) {
                struct stat info {};
                ::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW);
                (S_ISDIR(info.st_mode) ? folder : names) += name;
            }
            levels.push_back(names + "|" + folder);
            const int next = folder.empty()
                                 ? -1
                                 : ::openat(fd, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = next;
        }
        return levels;
    }
    // Lifts each folder up beside the root's before removing what it held.
    ~DeepTree() {
        const int base = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        std::vector<std::string> work = NamesIn(base);
        for (std::size_t lifted = 0; !work.empty();) {
            const std::string name = work.back();
            work.pop_back();
            const int fd = ::openat(base, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) {
                ::unlinkat(base, name.c_str(), 0);
                continue;
            }
            for (const std::string& inner : NamesIn(fd)) {
                const std::string up = "lifted " + std::to_string(lifted++);
                if (::renameat(fd, inner.c_str(), base, up.c_str()) == 0) {
                    work.push_back(up);
                }
            }
            ::close(fd);
            ::unlinkat(base, name.c_str(), AT_REMOVEDIR);
        }
        ::close(base);
    }

private:
    static std::vector<std::string> NamesIn(int fd) {
        std::vector<std::string> names;
        SystemFileSystem().ListEntries(fd, [&](std::string_view name) {
            if (name != "." && name != "..") {
                names.emplace_back(name);
            }
        });
        return names;
    }
    std::string root_;
};

TEST(TreeRun, ATreeDeeperThanPathMaxIsRunAndUndone) {
    constexpr std::size_t kDepth = 10'000;  // 50,000 bytes of path at the bottom
    TempDirectory home;
    TempDirectory dir;
    const DeepTree tree(dir.path(), kDepth);
    const std::vector<std::string> before = tree.Levels();
    ASSERT_EQ(before.size(), kDepth + 1);
    UnflushedFileSystem fs;
    const JournaledRun result = RunAndUndo(fs, dir.path(), home.PathOf("journal"));
    EXPECT_EQ(result.run.folders, kDepth + 1);
    EXPECT_EQ(result.run.renamed(), 2 * kDepth);
    EXPECT_EQ(result.run.foldersUnreadable, 0u);
    EXPECT_EQ(result.undo.count(UndoOutcome::Restored), 2 * kDepth);
    EXPECT_EQ(tree.Levels(), before);
}

}  // namespace
}  // namespace kestrava
