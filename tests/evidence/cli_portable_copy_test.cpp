// Names made portable by kestrava-cli --portable copy onto volumes that refuse what Windows
// refuses: NTFS mounted by ntfs-3g with windows_names, and exFAT through FUSE. A folder of
// hostile names on a local disk is renamed with -r -t all and a journal, copied entry by entry
// without ever replacing one, and undone. Without --portable the same copy fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli_process.h"
#include "loop_volumes.h"
#include "temp_directory.h"
#include "tree_snapshot.h"

namespace kestrava::testing {
namespace {

using Json = nlohmann::json;

struct TargetKind {
    const char* label;
    const char* make;   // makes the file system in the image named after it
    const char* mount;  // mounts a device at a directory named after it
    unsigned bit;       // this kind in HostileEntry::refusedBy
};

void PrintTo(const TargetKind& kind, std::ostream* out) {
    *out << kind.label;
}

constexpr unsigned kExfat = 1;
constexpr unsigned kNtfs = 2;
constexpr unsigned kBoth = kExfat | kNtfs;

const TargetKind kTargets[] = {
    {"Ntfs3gWindowsNames", "mkntfs -Q -F", "ntfs-3g -o windows_names", kNtfs},
    {"FuseExfat", "mkfs.exfat", "mount.exfat-fuse", kExfat},
};

// What the portable run leaves of an entry.
enum class Expect {
    Portable,  // renamed to a portable name, or portable already
    // Refused by the run: its portable name is another entry's there (case, NFD/NFC, trailing
    // dots), or the track rule would hide a name that copies as it is (" .x.mp3").
    Refused,
    NotUtf8,  // renamed, but its bytes stay: no UTF-16 volume takes them
};

struct HostileEntry {
    std::string path;  // below the folder of the run; a trailing '/' makes a folder
    Expect expect = Expect::Portable;
    // The kinds that refuse the file's name (or a folder's on its path) as a plain run leaves it.
    unsigned refusedBy = 0;
};

std::string Repeated(std::string_view text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

// Names of 255 bytes that grow when ':' between words becomes " - ".
std::string LongName(std::string_view word, std::string_view extension) {
    std::string name = "01 ";
    while (name.size() + word.size() + 1 + extension.size() <= 255) {
        name.append(word).append(":");
    }
    name.append(255 - name.size() - extension.size(), 'x');
    return name.append(extension);
}

const std::vector<HostileEntry> kHostile = {
    {"01 - Every refused \"one\" * : < > ? \\ | at once.mp3", Expect::Portable, kBoth},
    {"02 Say \"Hi\".mp3", Expect::Portable, kBoth},
    {"03 Star*.mp3", Expect::Portable, kBoth},
    {"04 Act 1: Overture.mp3", Expect::Portable, kBoth},
    {"05 <Intro>.mp3", Expect::Portable, kBoth},
    {"06 Who Are You?.mp3", Expect::Portable, kBoth},
    {"07 AC\\DC.mp3", Expect::Portable, kBoth},
    {"08 This | That.mp3", Expect::Portable, kBoth},
    // Nothing but refused characters: written as look-alikes ("？？？.mp3").
    {"???.mp3", Expect::Portable, kBoth},
    {"08 - <<<>>>.mp3", Expect::Portable, kBoth},
    {"|*.what", Expect::Portable, kBoth},
    {"?", Expect::Portable, kBoth},
    {":", Expect::Portable, kBoth},
    {"\x01\x02", Expect::Portable, kBoth},
    {"\t.mp3", Expect::Portable, kBoth},
    {"? 01.mp3", Expect::Portable, kBoth},
    {"c:\\Users.mp3", Expect::Portable, kBoth},
    {" .x.mp3", Expect::Refused},
    {"13 .", Expect::Portable, kNtfs},  // the track rule leaves nothing: "13"
    // Hidden names are made portable and stay hidden.
    {".a:b.mp3", Expect::Portable, kBoth},
    {".gitignore...", Expect::Portable, kNtfs},
    {". .", Expect::Portable, kNtfs},
    {".cfg:x/", Expect::Portable},
    {"Tab\there.mp3", Expect::Portable, kBoth},
    {"Bell\x07 and Esc\x1B.mp3", Expect::Portable, kBoth},
    {"Line\nfeed.mp3", Expect::Portable, kBoth},
    {"Del\x7F.mp3", Expect::Portable},
    {"09 Noe\xCC\x88l.mp3", Expect::Portable},
    {"Caf\xC3\xA9.mp3", Expect::Portable},
    {"Cafe\xCC\x81.mp3", Expect::Refused},
    {"song.mp3", Expect::Portable},
    {"10 Song.mp3", Expect::Refused},
    {"11 SONG.mp3", Expect::Refused},
    // In byte order the capitals come first and take the name.
    {"CON.MP3", Expect::Portable, kNtfs},
    {"Con.Mp3", Expect::Refused, kNtfs},
    {"con.mp3", Expect::Refused, kNtfs},
    {"LPT9.ogg", Expect::Portable, kNtfs},
    {"aux", Expect::Portable, kNtfs},
    {"Com1.flac", Expect::Portable, kNtfs},
    {"prn.txt.wav", Expect::Portable, kNtfs},
    {"COM0.mp3", Expect::Portable},
    {"lpt0", Expect::Portable},
    {"LPT\xC2\xB2.txt", Expect::Portable},
    // Dots and spaces before the extension are the name's own: kept, and taken everywhere.
    {"Outro .mp3", Expect::Portable},
    {"Live....mp3", Expect::Portable},
    {"Ends with dots..", Expect::Portable, kNtfs},
    {"Ends with a space ", Expect::Portable, kNtfs},
    {LongName("Ab", ".mp3"), Expect::Portable, kBoth},
    {LongName("\xD0\x96\xD0\xB8", ".mp3"), Expect::Portable, kBoth},
    {std::string(249, 'a') + ":b.mp3", Expect::Portable, kBoth},
    {Repeated("\xD0\x96", 124) + ":b.mp3", Expect::Portable, kBoth},
    {"Bad\xFF?.mp3", Expect::NotUtf8, kBoth},
    {"\xE9t\xE9: Latin-1.mp3", Expect::NotUtf8, kBoth},
    {"Live. . ./", Expect::Portable},
    {"Live. . ./01 Intro?.mp3", Expect::Portable, kBoth},
    {"Live. . ./Plain.mp3", Expect::Portable, kNtfs},
    {"Demos /", Expect::Portable},
    {"Demos /Take 1*.mp3", Expect::Portable, kBoth},
    {"Demos /aux./", Expect::Portable},
    {"Demos /aux./03 <Demo>.mp3", Expect::Portable, kBoth},
    {"Demos /aux./Plain.mp3", Expect::Portable, kNtfs},
    {"02 - Album: Live./", Expect::Portable},
    {"02 - Album: Live./con.mp3", Expect::Portable, kBoth},
};

bool IsFolder(const HostileEntry& entry) {
    return entry.path.back() == '/';
}

// Each file's content names it, so that an entry is known wherever a run moved it.
std::string ContentOf(std::size_t row) {
    return "entry " + std::to_string(row) + "\n";
}

void BuildHostileFolder(const std::string& top) {
    ASSERT_EQ(::mkdir(top.c_str(), 0755), 0) << top << ": " << std::strerror(errno);
    for (std::size_t row = 0; row < kHostile.size(); ++row) {
        const std::string path = top + "/" + kHostile[row].path;
        if (IsFolder(kHostile[row])) {
            ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path << ": " << std::strerror(errno);
        } else {
            std::ofstream(path, std::ios::binary) << ContentOf(row);
            ASSERT_TRUE(std::filesystem::exists(path)) << path;
        }
    }
}

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}

// The entries a run reports as not renamed, by the hex of their path below its folder.
std::set<std::string> NotRenamed(const std::string& out) {
    std::set<std::string> paths;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        const Json entry = Json::parse(line, nullptr, false);
        if (!entry.is_discarded() && entry.value("outcome", "") == "not_renamed") {
            paths.insert(entry.value("path_hex", entry.value("name_hex", "")));
        }
    }
    return paths;
}

// One copy of a tree onto a volume, as `cp -rn` makes it but with each refusal recorded.
struct CopyResult {
    std::map<std::string, int> failures;  // a file's content (or a folder's path) -> errno
    std::size_t filesCopied = 0;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copies `from` into `to` (which exists) in byte order of names, never replacing an entry:
// a file is created with O_EXCL, so a name the volume takes for one it holds (another case)
// fails with EEXIST. Files whose content is in `leftOut` are not copied. The files under a
// folder that cannot be made fail with that folder's errno.
void CopyTree(const std::string& from, const std::string& to, const std::set<std::string>& leftOut,
              CopyResult& result, int folderError = 0) {
    std::vector<std::filesystem::directory_entry> entries{std::filesystem::directory_iterator(from),
                                                          std::filesystem::directory_iterator()};
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        const std::string target = to + "/" + name;
        if (entry.is_directory()) {
            int error = folderError;
            if (error == 0 && ::mkdir(target.c_str(), 0755) != 0) {
                error = errno;
                result.failures[entry.path().string()] = error;
            }
            CopyTree(entry.path().string(), target, leftOut, result, error);
            continue;
        }
        const std::string content = ReadFile(entry.path().string());
        if (leftOut.contains(content)) {
            continue;
        }
        const int fd = folderError != 0
                           ? -1
                           : ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            result.failures[content] = folderError != 0 ? folderError : errno;
            continue;
        }
        const bool written =
            ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
        if (::close(fd) != 0 || !written) {
            result.failures[content] = errno;
            continue;
        }
        ++result.filesCopied;
    }
}

std::string DescribeFailures(const CopyResult& result) {
    std::string text;
    for (const auto& [what, error] : result.failures) {
        text += "  " + Describe({what}) + ": " + std::strerror(error) + "\n";
    }
    return text;
}

class CliPortableCopyTest : public ::testing::TestWithParam<TargetKind> {
protected:
    void SetUp() override {
        const TargetKind& kind = GetParam();
        work_.AddDirectory("mount");
        const std::string unmounted = volumes_.MountNewFuseVolume(
            work_.PathOf("volume.img"), 32, kind.make, kind.mount, work_.PathOf("mount"));
        if (!unmounted.empty()) {
            GTEST_SKIP() << unmounted;
        }
        // The hostile folder lives on the test's own directory, a local disk (ext4 here).
        music_ = work_.PathOf("music");
        BuildHostileFolder(music_);
        target_ = work_.PathOf("mount/music");
        ASSERT_EQ(::mkdir(target_.c_str(), 0755), 0) << std::strerror(errno);
    }

    TempDirectory work_;
    LoopVolumes volumes_;
    std::string music_;
    std::string target_;
};

TEST_P(CliPortableCopyTest, EveryPortableNameCopiesWithoutReplacingAndUndoPutsBackEveryName) {
    const TreeSnapshot before = SnapshotTree(music_);
    const std::string journal = work_.PathOf("portable.journal");

    const CliOutcome run =
        RunCliFor({"--portable", "-r", "-t", "all", "--json", "--journal", journal, music_});

    // Twins are refused (exit 1): the first of each keeps or takes the portable name.
    ASSERT_EQ(run.status, 1) << run.out << run.err;
    std::set<std::string> refused;
    // The copy leaves out what the run could not make portable: a refused twin keeps its old
    // name, which may be what the volume refuses ("con.mp3") or the very name another entry now
    // bears there; a name that is not UTF-8 keeps its bytes, and no UTF-16 volume takes them.
    std::set<std::string> leftOut;
    for (std::size_t row = 0; row < kHostile.size(); ++row) {
        if (kHostile[row].expect == Expect::Refused) {
            refused.insert(Hex(kHostile[row].path));
        }
        if (kHostile[row].expect != Expect::Portable) {
            leftOut.insert(ContentOf(row));
        }
    }
    EXPECT_EQ(NotRenamed(run.out), refused) << run.out;

    CopyResult copy;
    CopyTree(music_, target_, leftOut, copy);

    EXPECT_EQ(DescribeFailures(copy), "");
    TreeSnapshot expected = SnapshotTree(music_);
    std::erase_if(expected, [&](const auto& entry) {
        return entry.second.type == EntryType::File && leftOut.contains(entry.second.content);
    });
    const TreeSnapshot copied = SnapshotTree(target_);
    EXPECT_EQ(copied, expected) << DescribeDifferences(expected, copied);
    EXPECT_EQ(copy.filesCopied, static_cast<std::size_t>(std::count_if(
                                    kHostile.begin(), kHostile.end(), [](const auto& entry) {
                                        return !IsFolder(entry) && entry.expect == Expect::Portable;
                                    })));

    // A second run changes nothing: the rule settles on its own result.
    const CliOutcome again = RunCliFor({"--portable", "-r", "-t", "all", "-n", music_});
    EXPECT_EQ(again.out.find(" -> "), std::string::npos) << again.out;

    const CliOutcome undo = RunCliFor({"--undo", journal});
    EXPECT_EQ(undo.status, 0) << undo.out << undo.err;
    const TreeSnapshot after = SnapshotTree(music_);
    EXPECT_EQ(after, before) << DescribeDifferences(before, after);
}

TEST_P(CliPortableCopyTest, WithoutTheOptionTheSameCopyFails) {
    const CliOutcome run = RunCliFor({"-r", "-t", "all", "--quiet", music_});
    ASSERT_NE(run.status, -1) << run.err;

    CopyResult copy;
    CopyTree(music_, target_, {}, copy);

    for (std::size_t row = 0; row < kHostile.size(); ++row) {
        if (!IsFolder(kHostile[row]) && (kHostile[row].refusedBy & GetParam().bit) != 0) {
            EXPECT_TRUE(copy.failures.contains(ContentOf(row)))
                << Describe({kHostile[row].path}) << " copied; refused:\n"
                << DescribeFailures(copy);
        }
    }
    // exFAT takes "SONG.mp3" and "Song.mp3" for one name: without O_EXCL the copy of the
    // second would have replaced the first.
    if (GetParam().bit == kExfat) {
        EXPECT_TRUE(std::any_of(copy.failures.begin(), copy.failures.end(),
                                [](const auto& failure) { return failure.second == EEXIST; }))
            << DescribeFailures(copy);
    }
}

INSTANTIATE_TEST_SUITE_P(Volumes, CliPortableCopyTest, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace kestrava::testing
