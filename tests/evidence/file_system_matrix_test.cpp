// The same small library, on every kind of file system Debian can mount here, through the real
// kestrava-cli: the preview promises per entry what the run then does, --undo puts back every
// name, kind and content, a second --undo finds everything in place, and a run killed between
// any two steps of its kind's rename fallback is undone exactly, or its undo names what it
// could not put back. Each kind mounts its own volume (a loop image with a FUSE driver, bindfs,
// sshfs to an sshd of the test's own, smbnetfs to an smbd of its own) and skips where it cannot.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bindfs_mount.h"
#include "cli_process.h"
#include "environment.h"
#include "loop_volumes.h"
#include "smb_share.h"
#include "ssh_share.h"
#include "syscall_kill_points.h"
#include "temp_directory.h"
#include "tree_snapshot.h"

namespace kestrava::testing {
namespace {

using Json = nlohmann::json;

enum class Mounting { Ext4, FuseExfat, FuseFat, Ntfs3g, Bindfs, Sshfs, Smbnetfs };

struct FileSystemKind {
    const char* label;
    Mounting mounting;
    const char* make = "";   // makes the file system in an image (loop kinds)
    const char* mount = "";  // mounts a device at a directory (FUSE loop kinds)
};

void PrintTo(const FileSystemKind& kind, std::ostream* out) {
    *out << kind.label;
}

const FileSystemKind kKinds[] = {
    {"ext4", Mounting::Ext4, "mkfs.ext4 -q -F"},
    {"FuseExfat", Mounting::FuseExfat, "mkfs.exfat", "mount.exfat-fuse"},
    {"FuseFat", Mounting::FuseFat, "mkfs.vfat", "fusefat -o rw+"},
    {"Ntfs3g", Mounting::Ntfs3g, "mkntfs -Q -F", "ntfs-3g"},
    {"Bindfs", Mounting::Bindfs},
    {"Sshfs", Mounting::Sshfs},
    {"Smbnetfs", Mounting::Smbnetfs},
};

// The library: artist, album and disc folders, a numbered folder, rivals among files (both
// empty, of the same second) and among folders (both empty), empty files and folders, a hidden
// folder with numbered entries the run must leave alone, and a symlink. Small enough for
// fusefat, which loses entries of a directory that outgrows its first cluster.
struct TreeEntry {
    std::string path;
    EntryType type;
    std::string content;  // a file's bytes, a symlink's target
};

const std::vector<TreeEntry> kLibrary = {
    {"01 - Artist", EntryType::Folder, ""},
    {"01 - Artist/02 - Album", EntryType::Folder, ""},
    {"01 - Artist/02 - Album/CD1", EntryType::Folder, ""},
    {"01 - Artist/02 - Album/CD1/01 - Intro.mp3", EntryType::File, "intro\n"},
    {"01 - Artist/02 - Album/CD1/02 Outro.mp3", EntryType::File, "outro\n"},
    {"01 - Artist/02 - Album/CD2", EntryType::Folder, ""},
    {"01 - Artist/02 - Album/CD2/01 - Reprise.mp3", EntryType::File, "reprise\n"},
    {"01 - Artist/02 - Album/CD2/#01 Empty.mp3", EntryType::File, ""},
    {"01 - Artist/02 - Album/CD2/01 Empty.mp3", EntryType::File, ""},
    {"01 - Artist/03 Empty Album", EntryType::Folder, ""},
    {"01 - Artist/04 Live", EntryType::Folder, ""},
    {"01 - Artist/05 Live", EntryType::Folder, ""},
    {".hidden", EntryType::Folder, ""},
    {".hidden/01 Secret.mp3", EntryType::File, "secret\n"},
    {".hidden/02 Folder", EntryType::Folder, ""},
    {"07 Zero.mp3", EntryType::File, ""},
    {"08 Link.mp3", EntryType::Symlink, "01 - Artist/02 - Album/CD1/01 - Intro.mp3"},
    {"Clean.mp3", EntryType::File, "clean\n"},
};

// Files get one time, older than the run, to the second (FAT keeps even seconds only).
constexpr time_t kFileTime = 1'600'000'000;

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string Join(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

// The JSON lines of kestrava-cli's output; a line that is not JSON becomes {"unparsed": line}.
std::vector<Json> JsonLines(const std::string& out) {
    std::vector<Json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        Json parsed = Json::parse(line, nullptr, false);
        lines.push_back(parsed.is_discarded() ? Json{{"unparsed", line}} : parsed);
    }
    return lines;
}

// An entry of a run or preview, by its path below the run's directory.
struct RunEntry {
    std::string outcome;
    std::string newName;
    std::string why;  // reason and message, for failures
};

std::map<std::string, RunEntry> EntriesOf(const std::string& out) {
    std::map<std::string, RunEntry> entries;
    for (const Json& line : JsonLines(out)) {
        if (!line.contains("outcome") || !line.contains("name")) {
            continue;
        }
        const std::string path = line.value("path", line["name"].get<std::string>());
        entries[path] = {line["outcome"], line.value("new_name", ""),
                         line.value("reason", "") + " " + line.value("message", "")};
    }
    return entries;
}

Json SummaryOf(const std::string& out) {
    for (const Json& line : JsonLines(out)) {
        if (line.contains("summary")) {
            return line["summary"];
        }
    }
    return Json::object();
}

class FileSystemMatrixTest : public ::testing::TestWithParam<FileSystemKind> {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "mounts need root";
        }
        if (::access("/dev/fuse", R_OK | W_OK) != 0 && GetParam().mounting != Mounting::Ext4) {
            GTEST_SKIP() << "/dev/fuse is missing";
        }
        std::string whyNot;
        if (!MountVolume(whyNot)) {
            GTEST_SKIP() << GetParam().label << ": " << whyNot;
        }
    }

    bool MountVolume(std::string& whyNot) {
        const FileSystemKind& kind = GetParam();
        switch (kind.mounting) {
            case Mounting::Bindfs:
                bindfs_ = std::make_unique<BindfsMount>();
                whyNot = bindfs_->whyNot();
                root_ = bindfs_->path();
                truth_ = bindfs_->source().path();
                return bindfs_->mounted();
            case Mounting::Sshfs:
                ssh_ = std::make_unique<SshShare>();
                whyNot = ssh_->whyNot();
                root_ = ssh_->path();
                truth_ = ssh_->source();
                return ssh_->mounted();
            case Mounting::Smbnetfs:
                smb_ = std::make_unique<SmbShare>();
                whyNot = smb_->whyNot();
                root_ = smb_->path();
                truth_ = smb_->source();
                return smb_->mounted();
            default:
                return MountImage(kind, whyNot);
        }
    }

    bool MountImage(const FileSystemKind& kind, std::string& whyNot) {
        const std::string image = work_.PathOf("volume.img");
        if (!Shell("truncate -s 32M '" + image + "' && " + kind.make + " '" + image +
                   "' >/dev/null")) {
            whyNot = std::string("cannot make the volume (") + kind.make +
                     "; scripts/install-deps.sh installs it)";
            return false;
        }
        const std::string device = volumes_.Attach(image);
        if (device.empty()) {
            whyNot = "no loop device can be attached here (losetup -f)";
            return false;
        }
        work_.AddDirectory("mount");
        root_ = truth_ = work_.PathOf("mount");
        const bool mounted = kind.mounting == Mounting::Ext4
                                 ? volumes_.Mount(device, root_)
                                 : volumes_.MountWith(kind.mount, device, root_);
        if (!mounted) {
            whyNot = std::string("cannot mount (") +
                     (kind.mounting == Mounting::Ext4 ? "ext4" : kind.mount) +
                     "; scripts/install-deps.sh installs it)";
        }
        return mounted;
    }

    // Builds the library in a fresh folder `name` on the volume, through the mount; its path.
    std::string BuildLibrary(const std::string& name) {
        const std::string top = root_ + "/" + name;
        EXPECT_EQ(::mkdir(top.c_str(), 0755), 0) << GetParam().label << ": mkdir " << top;
        for (const TreeEntry& entry : kLibrary) {
            const std::string path = top + "/" + entry.path;
            switch (entry.type) {
                case EntryType::Folder:
                    EXPECT_EQ(::mkdir(path.c_str(), 0755), 0) << GetParam().label << ": " << path;
                    break;
                case EntryType::Symlink:
                    // FAT and exFAT hold no symlinks; the tree goes without one there.
                    ::symlink(entry.content.c_str(), path.c_str());
                    break;
                case EntryType::File: {
                    std::ofstream(path, std::ios::binary) << entry.content;
                    const timespec times[2] = {{kFileTime, 0}, {kFileTime, 0}};
                    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0)
                        << GetParam().label << ": " << path;
                    break;
                }
            }
        }
        return top;
    }

    // The folder `name` as it really is: underneath the FUSE mount where there is an underneath.
    TreeSnapshot Truth(const std::string& name) { return SnapshotTree(truth_ + "/" + name); }

    // After a run of the library `name` was killed: no entry lost, and the undo of `journal`
    // puts the tree back as it was `before`, or says so and names each path it could not.
    void CheckUndoAfterKill(const std::string& where, const std::string& name,
                            const TreeSnapshot& before, const std::string& journal);

    std::string Journal(const std::string& name) { return work_.PathOf(name + ".journal"); }

    std::int64_t TimeAWholeRun(const std::vector<std::string>& options);

    std::string label() const { return GetParam().label; }

    TempDirectory work_;
    LoopVolumes volumes_;
    std::unique_ptr<BindfsMount> bindfs_;
    std::unique_ptr<SshShare> ssh_;
    std::unique_ptr<SmbShare> smb_;
    std::string root_;   // where the run goes
    std::string truth_;  // the same, underneath a FUSE mount where it has one
};

// The tree a run leaves: `before` with every rename the run reports moved, in the run's order
// (depth first, so a folder's entries are renamed under its old name before the folder is).
TreeSnapshot AfterRenames(TreeSnapshot tree, const std::string& runOutput) {
    for (const Json& line : JsonLines(runOutput)) {
        if (line.value("outcome", "") != "renamed") {
            continue;
        }
        const std::string path = line.value("path", line["name"].get<std::string>());
        tree = Moved(tree, path, Join(FolderOf(path), line["new_name"]));
    }
    return tree;
}

// Every path a tree run must report: all but those in hidden folders.
std::set<std::string> PathsTheRunMeets(const TreeSnapshot& tree) {
    std::set<std::string> paths;
    for (const auto& [path, entry] : tree) {
        const std::string folder = FolderOf(path);
        bool hidden = false;
        for (std::size_t start = 0; start < folder.size();) {
            const std::size_t slash = folder.find('/', start);
            hidden = hidden || folder[start] == '.';
            start = slash == std::string::npos ? folder.size() : slash + 1;
        }
        if (!hidden) {
            paths.insert(path);
        }
    }
    return paths;
}

// The paths of `wanted` that `listed` lacks, one a line.
std::string Unlisted(const std::set<std::string>& wanted,
                     const std::map<std::string, RunEntry>& listed) {
    std::string text;
    for (const std::string& path : wanted) {
        if (!listed.contains(path)) {
            text += "  '" + path + "'\n";
        }
    }
    return text;
}

// The lines of an undo's output about entries it did not find in place, one a line.
std::string NotInPlace(const std::string& undoOutput) {
    std::string text;
    for (const Json& line : JsonLines(undoOutput)) {
        if (line.contains("outcome") && line["outcome"] != "already_in_place") {
            text += "  " + line.dump() + "\n";
        }
    }
    return text;
}

TEST_P(FileSystemMatrixTest, PreviewAgreesWithTheRunAndUndoPutsTheTreeBack) {
    const std::string music = BuildLibrary("library");
    const TreeSnapshot before = Truth("library");
    const std::string journal = Journal("library");

    const CliOutcome preview = RunCliFor({"-r", "-t", "all", "-n", "--json", music});
    ASSERT_EQ(DescribeDifferences(before, Truth("library")), "")
        << label() << ": the preview changed the tree";
    const CliOutcome run = RunCliFor({"-r", "-t", "all", "--json", "--journal", journal, music});
    std::cout << label() << " preview:\n" << preview.out << preview.err;
    std::cout << label() << " run:\n" << run.out << run.err;
    ASSERT_FALSE(run.timedOut) << label();
    EXPECT_TRUE(preview.status == 0 || preview.status == 1) << label() << ": " << preview.err;
    EXPECT_TRUE(run.status == 0 || run.status == 1) << label() << ": " << run.err;

    // Every entry outside hidden folders is met, by the preview and by the run.
    const std::map<std::string, RunEntry> promised = EntriesOf(preview.out);
    const std::map<std::string, RunEntry> done = EntriesOf(run.out);
    const std::set<std::string> met = PathsTheRunMeets(before);
    EXPECT_EQ(Unlisted(met, promised), "") << label() << ": the preview does not list these";
    EXPECT_EQ(Unlisted(met, done), "") << label() << ": the run does not list these";
    for (const auto& [path, entry] : done) {
        EXPECT_TRUE(met.contains(path)) << label() << ": the run lists '" << path
                                        << "', which is not in the tree outside hidden folders";
    }

    // Per entry: what the preview promised is what the run did.
    for (const auto& [path, entry] : promised) {
        const auto found = done.find(path);
        if (found == done.end()) {
            ADD_FAILURE() << label() << ": '" << path << "': the preview says " << entry.outcome
                          << ", the run does not list it";
            continue;
        }
        // Where the preview cannot know, it says so: the run may go either way.
        if (entry.outcome == "may_be_refused") {
            EXPECT_TRUE(found->second.outcome == "renamed" ||
                        found->second.outcome == "not_renamed")
                << label() << ": '" << path << "': the run says " << found->second.outcome;
            continue;
        }
        EXPECT_EQ(found->second.outcome, entry.outcome)
            << label() << ": '" << path << "': the preview says " << entry.outcome << " ("
            << entry.newName << ") " << entry.why << "; the run says " << found->second.outcome
            << " " << found->second.why;
        EXPECT_EQ(found->second.newName, entry.newName) << label() << ": '" << path << "'";
    }

    EXPECT_EQ(LostEntries(before, Truth("library")), "") << label() << ": the run lost entries";
    // The tree is what the run says it did, hidden folders untouched.
    EXPECT_EQ(DescribeDifferences(AfterRenames(before, run.out), Truth("library")), "")
        << label() << ": the tree after the run is not what the run reported (expected first)";

    const CliOutcome undo = RunCliFor({"--undo", journal, "--json"});
    std::cout << label() << " undo:\n" << undo.out << undo.err;
    EXPECT_EQ(undo.status, 0) << label() << ": the undo:\n" << undo.out << undo.err;
    EXPECT_EQ(DescribeDifferences(before, Truth("library")), "")
        << label() << ": after --undo the tree differs from before the run; the undo says:\n"
        << NotInPlace(undo.out);
    EXPECT_EQ(LostEntries(before, Truth("library")), "")
        << label() << ": the run and its undo lost entries";

    const CliOutcome again = RunCliFor({"--undo", journal, "--json"});
    const Json summary = SummaryOf(again.out);
    EXPECT_TRUE(again.status == 0 && NotInPlace(again.out).empty() &&
                summary.value("already_in_place", -1) == SummaryOf(run.out).value("renamed", -2))
        << label() << ": a second --undo should exit 0 and find each of the "
        << SummaryOf(run.out).value("renamed", -2) << " renamed entries in place; it exits "
        << again.status << " with " << summary.dump() << ", and says:\n"
        << NotInPlace(again.out) << again.err;
    EXPECT_EQ(DescribeDifferences(before, Truth("library")), "")
        << label() << ": a second --undo changed the tree";
}

// Paths the undo says it could not put back: the entry's names, and placeholders left.
std::set<std::string> NamedAsNotRestored(const std::string& undoOutput) {
    std::set<std::string> named;
    for (const Json& line : JsonLines(undoOutput)) {
        const std::string outcome = line.value("outcome", "");
        if (outcome == "placeholder_not_removed") {
            named.insert(line.value("placeholder", ""));
        } else if (outcome == "not_restored") {
            const std::string path = line.value("path", line.value("name", ""));
            named.insert(path);
            named.insert(Join(FolderOf(path), line.value("new_name", "")));
        }
    }
    return named;
}

// Whether `path` or a folder above it is among `named`.
bool NamedOrBelowNamed(const std::string& path, const std::set<std::string>& named) {
    for (std::string at = path; !at.empty(); at = FolderOf(at)) {
        if (named.contains(at)) {
            return true;
        }
    }
    return false;
}

void FileSystemMatrixTest::CheckUndoAfterKill(const std::string& where, const std::string& name,
                                              const TreeSnapshot& before,
                                              const std::string& journal) {
    const TreeSnapshot afterKill = Truth(name);
    EXPECT_EQ(LostEntries(before, afterKill), "") << where << "\nthe killed run lost entries";

    if (!std::filesystem::exists(journal)) {
        EXPECT_EQ(DescribeDifferences(before, afterKill), "")
            << where << "\nno journal, yet the tree changed";
        return;
    }
    const CliOutcome undo = RunCliFor({"--undo", journal, "--json"});
    const TreeSnapshot after = Truth(name);
    const std::string differences = DescribeDifferences(before, after);
    std::cout << "  undo exit " << undo.status << ", "
              << (differences.empty() ? "tree back exactly" : "tree differs:\n" + differences)
              << std::endl;
    EXPECT_EQ(LostEntries(before, after), "")
        << where << "\nthe killed run and its undo lost entries; the undo says:\n"
        << undo.out << undo.err;
    if (undo.status == 2) {
        // Killed while the journal's first lines were written: nothing may have changed.
        EXPECT_EQ(DescribeDifferences(before, afterKill), "")
            << where << "\nthe undo refused the journal (" << undo.err
            << "), yet the run had changed the tree";
    } else if (differences.empty()) {
        // A journal that ends in a line cut short may have lost later lines: undo says so
        // and exits 1 even when the tree is back.
        const bool cutShort = undo.err.find("its last line was cut short") != std::string::npos;
        EXPECT_EQ(undo.status, cutShort ? 1 : 0)
            << where << "\nthe tree is back exactly, yet the undo says:\n"
            << undo.out << undo.err;
    } else {
        EXPECT_EQ(undo.status, 1) << where << "\nthe tree is not back:\n"
                                  << differences << "yet the undo says:\n"
                                  << undo.out << undo.err;
        const std::set<std::string> named = NamedAsNotRestored(undo.out);
        for (const std::string& path : DifferingPaths(before, after)) {
            EXPECT_TRUE(NamedOrBelowNamed(path, named))
                << where << "\n'" << path << "' is not back, and the undo does not name it:\n"
                << differences << undo.out << undo.err;
        }
    }
}

// strace and its arguments for a run of the command line: LeakSanitizer cannot run under a
// tracer, so in a sanitizer build the traced run checks for leaks no more.
std::vector<std::string> Strace(std::vector<std::string> arguments) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::vector<std::string> command{
        "strace", "-E",
        std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":detect_leaks=0"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

TEST_P(FileSystemMatrixTest, RunKilledBetweenTheStepsOfItsRenamesIsUndone) {
    // One run under strace tells the order of this kind's steps, one rename at a time, so that
    // each kill point is the same step in every run.
    const std::string recorded = BuildLibrary("recorded");
    const std::string log = work_.PathOf("recorded.strace");
    const CliOutcome traced = RunCliUnder(
        Strace({"-f", "-qq", "-o", log, "-e", std::string("trace=") + kRenameCalls}),
        {"-r", "-t", "all", "--quiet", "--jobs", "1", "--journal", Journal("recorded"), recorded});
    if (traced.status == 127 || (traced.status != 0 && traced.status != 1)) {
        GTEST_SKIP() << label() << ": strace cannot trace the run here (" << traced.err
                     << "); scripts/install-deps.sh installs strace";
    }
    const std::vector<KillPoint> points = KillPointsFromTrace(log, 12);
    ASSERT_FALSE(points.empty()) << label() << ": the traced run made no rename step (trace " << log
                                 << "), so there is nowhere to kill it; it said:\n"
                                 << traced.out << traced.err;

    for (std::size_t i = 0; i < points.size(); ++i) {
        const KillPoint& point = points[i];
        const std::string name = "killed" + std::to_string(i);
        const std::string music = BuildLibrary(name);
        const TreeSnapshot before = Truth(name);
        const std::string journal = Journal(name);
        const std::string where = label() + ", kill " + std::to_string(i + 1) + " (" +
                                  point.transition + ") before: " + point.before +
                                  (point.after.empty() ? "" : "\n  after: " + point.after);
        std::cout << where << std::endl;

        const CliOutcome killed =
            RunCliUnder(Strace({"-f", "-qq", "-o", "/dev/null",
                                "--inject=" + point.syscall +
                                    ":signal=KILL:when=" + std::to_string(point.when)}),
                        {"-r", "-t", "all", "--quiet", "--jobs", "1", "--journal", journal, music});
        EXPECT_EQ(killed.signal, SIGKILL)
            << where << "\nthe kill point was not reached: the run took another path ("
            << killed.status << ")\n"
            << killed.out << killed.err;
        CheckUndoAfterKill(where, name, before, journal);
    }
}

// The seed of a test's random moments: KESTRAVA_MATRIX_SEED replays a run; else one from the
// clock, printed so that it can be.
unsigned Seed() {
    const std::size_t given = SizeFromEnvironment("KESTRAVA_MATRIX_SEED", 0);
    const unsigned seed =
        given != 0
            ? static_cast<unsigned>(given)
            : static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::cout << "random moments from KESTRAVA_MATRIX_SEED=" << seed << std::endl;
    return seed;
}

// A run with renames in flight, killed at random moments: every entry is still there, and the
// undo puts the tree back exactly or names what it could not.
TEST_P(FileSystemMatrixTest, RunWithRenamesInFlightKilledAtRandomIsUndone) {
    const std::vector<std::string> inFlight = {"-r", "-t", "all", "--quiet", "--jobs", "8"};
    const std::string timed = BuildLibrary("timed");
    std::vector<std::string> arguments = inFlight;
    arguments.insert(arguments.end(), {"--journal", Journal("timed"), timed});
    const auto start = std::chrono::steady_clock::now();
    const CliOutcome whole = RunCliFor(arguments);
    const auto limit = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
    ASSERT_TRUE(whole.status == 0 || whole.status == 1) << whole.out << whole.err;

    std::mt19937 random(Seed());
    const std::size_t rounds = SizeFromEnvironment("KESTRAVA_MATRIX_KILL_ROUNDS", 6);
    for (std::size_t round = 0; round < rounds; ++round) {
        const std::string name = "random" + std::to_string(round);
        const std::string music = BuildLibrary(name);
        const TreeSnapshot before = Truth(name);
        const std::string journal = Journal(name);
        const auto delay = std::chrono::microseconds(random() % (limit + 1));
        const std::string where = label() + ", renames in flight, killed after " +
                                  std::to_string(delay.count()) + " us of a " +
                                  std::to_string(limit) + " us run";
        std::cout << where << std::endl;
        arguments = inFlight;
        arguments.insert(arguments.end(), {"--journal", journal, music});
        const pid_t cli = StartCliQuietly(arguments);
        std::this_thread::sleep_for(delay);
        ::kill(cli, SIGKILL);
        ::waitpid(cli, nullptr, 0);
        CheckUndoAfterKill(where, name, before, journal);
    }
}

// How long a whole run of the library with renames in flight takes here, in microseconds.
std::int64_t FileSystemMatrixTest::TimeAWholeRun(const std::vector<std::string>& options) {
    const std::string timed = BuildLibrary("timed");
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"--journal", Journal("timed"), timed});
    const auto start = std::chrono::steady_clock::now();
    const CliOutcome whole = RunCliFor(arguments);
    EXPECT_TRUE(whole.status == 0 || whole.status == 1) << whole.out << whole.err;
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

// The share goes away at a random moment of a run with renames in flight (its client killed, as
// a network that drops), and is mounted again: calls the server made but whose answers were
// lost leave no file under two names and no placeholder once undone, or undo names them.
TEST_P(FileSystemMatrixTest, ShareThatDropsMidRunIsUndoneOnceBack) {
    if (!ssh_ && !smb_) {
        GTEST_SKIP() << label() << " is no share";
    }
    const std::vector<std::string> inFlight = {"-r", "-t", "all", "--quiet", "--jobs", "8"};
    const std::int64_t limit = TimeAWholeRun(inFlight);
    std::mt19937 random(Seed());
    const std::size_t rounds = SizeFromEnvironment("KESTRAVA_MATRIX_DROP_ROUNDS", 4);
    for (std::size_t round = 0; round < rounds; ++round) {
        const std::string name = "dropped" + std::to_string(round);
        const std::string music = BuildLibrary(name);
        const TreeSnapshot before = Truth(name);
        const std::string journal = Journal(name);
        const auto delay = std::chrono::microseconds(random() % (limit + 1));
        const std::string where = label() + ", share dropped after " +
                                  std::to_string(delay.count()) + " us of a " +
                                  std::to_string(limit) + " us run";
        std::cout << where << std::endl;
        std::vector<std::string> arguments = inFlight;
        arguments.insert(arguments.end(), {"--journal", journal, music});
        const pid_t cli = StartCliQuietly(arguments);
        std::this_thread::sleep_for(delay);
        if (ssh_) {
            ssh_->Drop();
        } else {
            smb_->Drop();
        }
        int status = 0;
        ::waitpid(cli, &status, 0);
        EXPECT_TRUE(WIFEXITED(status)) << where << ": the run did not end by itself";
        ASSERT_TRUE(ssh_ ? ssh_->Remount() : smb_->Remount()) << where << ": cannot remount";
        CheckUndoAfterKill(where, name, before, journal);
    }
}

// Another program renames the library's files away and back on the server's own disk while the
// run goes: every rename the run reports has its journal line, and undo puts the tree back.
TEST_P(FileSystemMatrixTest, AnotherProgramRenamingMeanwhileLeavesNoFileUnderTwoNames) {
    if (!ssh_ && !smb_ && GetParam().mounting != Mounting::Ext4) {
        GTEST_SKIP() << "another program on the server's disk: shares and ext4 only";
    }
    const std::string name = "meddled";
    const std::string music = BuildLibrary(name);
    const TreeSnapshot before = Truth(name);
    const std::string journal = Journal(name);
    const std::string underneath = truth_ + "/" + name;
    std::atomic<bool> running{true};
    std::thread other([&] {
        // Each file in turn moved away and back by name, never replacing an entry; through
        // its folder's descriptor, which follows the folder should the run rename it meanwhile.
        while (running) {
            for (const TreeEntry& entry : kLibrary) {
                if (entry.type != EntryType::File) {
                    continue;
                }
                const int folder = ::open((underneath + "/" + FolderOf(entry.path)).c_str(),
                                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (folder < 0) {
                    continue;  // renamed by the run already
                }
                const std::string file = entry.path.substr(entry.path.rfind('/') + 1);
                const std::string away = file + ".moving";
                if (::renameat2(folder, file.c_str(), folder, away.c_str(), RENAME_NOREPLACE) ==
                    0) {
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
                    ::renameat2(folder, away.c_str(), folder, file.c_str(), RENAME_NOREPLACE);
                }
                ::close(folder);
            }
        }
    });
    const CliOutcome run =
        RunCliFor({"-r", "-t", "all", "--json", "--jobs", "8", "--journal", journal, music});
    running = false;
    other.join();
    const std::string where = label() + ", another program renaming meanwhile";
    EXPECT_TRUE(run.status == 0 || run.status == 1) << where << run.out << run.err;
    CheckUndoAfterKill(where, name, before, journal);
}

// SIGINT at a random moment stops the run as the window's stop does: a summary, a whole
// journal, status 130, and an undo that puts the tree back exactly.
TEST_P(FileSystemMatrixTest, InterruptedRunEndsWithASummaryAndIsUndoneExactly) {
    if (!ssh_ && !smb_ && GetParam().mounting != Mounting::Ext4) {
        GTEST_SKIP() << "stopped by a signal: shares and ext4 only";
    }
    const std::vector<std::string> inFlight = {"-r", "-t", "all", "--jobs", "8"};
    const std::int64_t limit = TimeAWholeRun(inFlight);
    std::mt19937 random(Seed());
    const std::string name = "interrupted";
    const std::string music = BuildLibrary(name);
    const TreeSnapshot before = Truth(name);
    const std::string journal = Journal(name);
    const auto delay = std::chrono::microseconds(random() % (limit + 1));
    const std::string where = label() + ", SIGINT after " + std::to_string(delay.count()) +
                              " us of a " + std::to_string(limit) + " us run";
    std::vector<std::string> arguments = inFlight;
    arguments.insert(arguments.end(), {"--journal", journal, music});
    const pid_t cli = StartCliQuietly(arguments);
    // Once the journal is there the program is running; then a random moment of its run.
    const auto ready = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(journal) && std::chrono::steady_clock::now() < ready) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    std::this_thread::sleep_for(delay);
    ::kill(cli, SIGINT);
    int status = 0;
    ::waitpid(cli, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << where << ": ended by the signal, with no summary";
    EXPECT_TRUE(WEXITSTATUS(status) == 130 || WEXITSTATUS(status) <= 1) << where;
    const CliOutcome undo = RunCliFor({"--undo", journal});
    EXPECT_EQ(undo.status, 0) << where << undo.out << undo.err;
    EXPECT_EQ(DescribeDifferences(before, Truth(name)), "") << where;
}

INSTANTIATE_TEST_SUITE_P(Kinds, FileSystemMatrixTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace kestrava::testing
