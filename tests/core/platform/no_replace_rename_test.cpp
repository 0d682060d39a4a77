// Every branch of the no-replace rename, forced through the scripted in-memory directory.
#include "platform/no_replace_rename.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "scripted_file_system.h"

namespace kestrava {
namespace {

using testing::Call;
using testing::Effect;
using testing::Fault;
using testing::NamesOf;
using testing::ScriptedFileSystem;

constexpr int kHandle = 3;

std::multiset<ino_t> InodesOf(const MemoryFileSystem& fs) {
    std::multiset<ino_t> inodes;
    for (const auto& entry : fs.entries()) {
        inodes.insert(entry.second.inode);
    }
    return inodes;
}

struct BranchCase {
    const char* label;
    std::vector<Fault> faults;
    bool targetExists;
    bool oldIsDirectory;
    int result;
    std::vector<std::string> calls;
    std::set<std::string> after;
};

void PrintTo(const BranchCase& c, std::ostream* out) {
    *out << c.label;
}

const std::vector<std::string> kNoReplace{"renameat2 old new"};
const std::vector<std::string> kByLink{"renameat2 old new", "link old new", "unlink old"};
// The last resort sees "new" free, reserves it with an empty placeholder, learns its identity,
// checks it once more right before the rename, and renames over it.
const std::vector<std::string> kLastResortUntil{"renameat2 old new", "link old new", "stat old",
                                                "stat new", "create new"};
const std::vector<std::string> kLastResort{"renameat2 old new", "link old new",  "stat old",
                                           "stat new",          "create new",    "stat new",
                                           "stat new",          "rename old new"};
const std::vector<std::string> kLastResortGivenUp{
    "renameat2 old new", "link old new", "stat old",       "stat new", "create new",
    "stat new",          "stat new",     "rename old new", "stat new", "unlink new"};

// Faults shorten to: the flag refused, hard links refused.
const Fault kFlagRefused{Call::RenameNoReplace, "", EINVAL};
const Fault kLinkRefused{Call::Link, "", EPERM};

// clang-format off
const BranchCase kBranchCases[] = {
    // label, faults, target exists, old is a directory, result, calls, names after
    {"NoReplaceRenames", {}, false, false, 0, kNoReplace, {"new"}},
    {"NoReplaceFindsTarget", {}, true, false, EEXIST, kNoReplace, {"old", "new"}},
    {"NoReplaceRefusesWithEACCES", {{Call::RenameNoReplace, "", EACCES}}, false, false, EACCES, kNoReplace, {"old"}},
    {"NoReplaceRefusesWithEROFS", {{Call::RenameNoReplace, "", EROFS}}, false, false, EROFS, kNoReplace, {"old"}},
    {"NoReplaceRefusesWithEIO", {{Call::RenameNoReplace, "", EIO}}, false, false, EIO, kNoReplace, {"old"}},
    {"OldNameVanished", {{Call::RenameNoReplace, "", ENOENT}}, false, false, ENOENT, kNoReplace, {"old"}},

    {"FlagRefusedEINVALLinks", {kFlagRefused}, false, false, 0, kByLink, {"new"}},
    {"FlagRefusedENOSYSLinks", {{Call::RenameNoReplace, "", ENOSYS}}, false, false, 0, kByLink, {"new"}},
    {"FlagRefusedEOPNOTSUPPLinks", {{Call::RenameNoReplace, "", EOPNOTSUPP}}, false, false, 0, kByLink, {"new"}},
    {"LinkFindsTarget", {kFlagRefused}, true, false, EEXIST,
     {"renameat2 old new", "link old new"}, {"old", "new"}},
    {"LinkRefusesWithEACCES", {kFlagRefused, {Call::Link, "", EACCES}}, false, false, EACCES,
     {"renameat2 old new", "link old new"}, {"old"}},
    {"UnlinkFailsLinkUndone", {kFlagRefused, {Call::Unlink, "old", EIO}}, false, false, EIO,
     {"renameat2 old new", "link old new", "unlink old", "stat old", "stat new", "unlink new"}, {"old"}},
    {"UnlinkAndUndoFailTwoNamesKept", {kFlagRefused, {Call::Unlink, "", EBUSY}}, false, false, EBUSY,
     {"renameat2 old new", "link old new", "unlink old", "stat old", "stat new", "unlink new"}, {"old", "new"}},
    {"UnlinkSaysENOENTLinkKept", {kFlagRefused, {Call::Unlink, "old", ENOENT, Effect::PerformThenFail}},
     false, false, 0, kByLink, {"new"}},
    {"UnlinkDoneDespiteEIOLinkKept", {kFlagRefused, {Call::Unlink, "old", EIO, Effect::PerformThenFail}},
     false, false, 0, {"renameat2 old new", "link old new", "unlink old", "stat old"}, {"new"}},
    {"UnlinkFailsAndCheckFailsNothingUndone",
     {kFlagRefused, {Call::Unlink, "old", EIO}, {Call::Stat, "", EIO}}, false, false, EIO,
     {"renameat2 old new", "link old new", "unlink old", "stat old"}, {"old", "new"}},

    {"LinkEPERMLastResortRenames", {kFlagRefused, kLinkRefused}, false, false, 0, kLastResort, {"new"}},
    {"LinkEMLINKLastResortRenames", {kFlagRefused, {Call::Link, "", EMLINK}}, false, false, 0, kLastResort, {"new"}},
    {"LinkEOPNOTSUPPLastResortRenames", {{Call::RenameNoReplace, "", EOPNOTSUPP}, {Call::Link, "", EOPNOTSUPP}},
     false, false, 0, kLastResort, {"new"}},
    {"DirectoryTakesLastResort", {{Call::RenameNoReplace, "", ENOSYS}}, false, true, 0,
     {"renameat2 old new", "link old new", "stat old", "stat new", "mkdir new", "stat new", "stat new",
      "rename old new"},
     {"new"}},
    {"LastResortFindsTarget", {kFlagRefused, kLinkRefused}, true, false, EEXIST,
     {"renameat2 old new", "link old new", "stat old", "stat new"}, {"old", "new"}},
    {"LastResortCreateRefused", {kFlagRefused, kLinkRefused, {Call::CreateExclusive, "", EACCES}}, false,
     false, EACCES, kLastResortUntil, {"old"}},
    {"LastResortCheckFails", {kFlagRefused, kLinkRefused, {Call::Stat, "", EACCES}}, false, false, EACCES,
     {"renameat2 old new", "link old new", "stat old"}, {"old"}},
    {"LastResortRenameFailsPlaceholderRemoved", {kFlagRefused, kLinkRefused, {Call::RenameReplacing, "", EROFS}},
     false, false, EROFS, kLastResortGivenUp, {"old"}},
    {"LastResortPlaceholderCannotBeRemoved",
     {kFlagRefused, kLinkRefused, {Call::RenameReplacing, "", EROFS}, {Call::Unlink, "new", EIO}}, false, false,
     EROFS, kLastResortGivenUp, {"old", "new"}},
};
// clang-format on

class RenameWithoutReplacingTest : public ::testing::TestWithParam<BranchCase> {};

TEST_P(RenameWithoutReplacingTest, TakesItsBranchAndLosesNothing) {
    const BranchCase& c = GetParam();
    ScriptedFileSystem fs(c.faults);
    if (c.oldIsDirectory) {
        fs.AddDirectory("old");
    } else {
        fs.AddFile("old");
    }
    if (c.targetExists) {
        fs.AddFile("new");
    }
    FileIdentity old;
    ASSERT_EQ(fs.MemoryFileSystem::Stat(kHandle, "old", old), 0);
    const std::multiset<ino_t> before = InodesOf(fs);

    EXPECT_EQ(RenameWithoutReplacing(fs, kHandle, "old", "new"), c.result);

    EXPECT_EQ(fs.calls(), c.calls);
    EXPECT_EQ(NamesOf(fs), c.after);
    EXPECT_TRUE(fs.replaced().empty());
    // Every file still has a name (a placeholder may be left beside them); the renamed one now
    // under "new".
    const std::multiset<ino_t> after = InodesOf(fs);
    EXPECT_TRUE(std::includes(after.begin(), after.end(), before.begin(), before.end()));
    if (c.result == 0) {
        EXPECT_EQ(fs.entries().at("new"), old);
    }
}

INSTANTIATE_TEST_SUITE_P(Branches, RenameWithoutReplacingTest, ::testing::ValuesIn(kBranchCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Another program that creates "new" with O_EXCL at any moment of the last resort: before the
// placeholder its file makes the rename fail, after it its own create fails. Its file is never
// replaced.
TEST(RenameWithoutReplacingTest, AnExclusiveCreateByAnotherProgramIsNeverReplaced) {
    for (std::size_t moment = 0; moment <= kLastResort.size(); ++moment) {
        SCOPED_TRACE("before call " + std::to_string(moment));
        ScriptedFileSystem fs({kFlagRefused, kLinkRefused});
        fs.AddFile("old");
        fs.MeddleBeforeEachCall(
            [&, calls = std::size_t{0}](ScriptedFileSystem& inner, const std::string&) mutable {
                if (calls++ == moment && !inner.Contains("new")) {
                    inner.MemoryFileSystem::AddFile("new");
                }
            });
        const int result = RenameWithoutReplacing(fs, kHandle, "old", "new");
        EXPECT_TRUE(fs.replaced().empty());
        EXPECT_TRUE(fs.Contains("new"));
        EXPECT_EQ(fs.Contains("old"), result != 0);
        EXPECT_TRUE(result == 0 || result == EEXIST) << result;
    }
}

// Told before the placeholder is made and before the rename, as the journal is, so that a crash
// at any point leaves a placeholder undo finds; and before and after a link is made, so that a
// file a crash leaves under both names is known.
class RecordingLog : public FallbackLog {
public:
    RecordingLog(const MemoryFileSystem& fs, int error = 0, int announceError = 0,
                 int linkedError = 0)
        : fs_(fs), error_(error), announceError_(announceError), linkedError_(linkedError) {}
    int Reserving(std::string_view name) override {
        announced.emplace_back(name);
        takenWhenAnnounced = fs_.Contains(std::string(name));
        return announceError_;
    }
    int Reserved(std::string_view name, const FileIdentity& placeholder) override {
        reserved.emplace_back(name, placeholder);
        return error_;
    }
    // "linking new" and "linked new", each with the names there when told.
    int Linking(std::string_view name) override {
        links.push_back("linking " + std::string(name) + ": " + Names());
        return 0;
    }
    int Linked(std::string_view name) override {
        links.push_back("linked " + std::string(name) + ": " + Names());
        return linkedError_;
    }
    std::vector<std::string> announced;
    bool takenWhenAnnounced = false;
    std::vector<std::pair<std::string, FileIdentity>> reserved;
    std::vector<std::string> links;

private:
    std::string Names() const {
        std::string names;
        for (const auto& entry : fs_.entries()) {
            names += (names.empty() ? "" : " ") + entry.first;
        }
        return names;
    }

    const MemoryFileSystem& fs_;
    int error_;
    int announceError_;
    int linkedError_;
};

// The link fallback says what it is about to do and what it did, each before the next step; a
// link it could not record goes again, and the file keeps its one old name.
TEST(RenameWithoutReplacingTest, TheLinkIsRecordedBeforeAndAfterItIsMade) {
    for (const int linkedError : {0, ENOSPC}) {
        SCOPED_TRACE(linkedError);
        ScriptedFileSystem fs({kFlagRefused});
        fs.AddFile("old");
        RecordingLog log(fs, 0, 0, linkedError);

        EXPECT_EQ(RenameWithoutReplacing(fs, kHandle, "old", "new", &log), linkedError);

        EXPECT_EQ(log.links, (std::vector<std::string>{"linking new: old", "linked new: new old"}));
        EXPECT_EQ(NamesOf(fs), std::set<std::string>{linkedError == 0 ? "new" : "old"});
    }
}

TEST(RenameWithoutReplacingTest, PlaceholderIsRecordedBeforeTheRenameOrGivenUp) {
    for (const int logError : {0, ENOSPC}) {
        ScriptedFileSystem fs({kFlagRefused, kLinkRefused});
        fs.AddFile("old");
        RecordingLog log(fs, logError);
        FileIdentity placeholder;
        fs.MeddleBeforeEachCall([&](ScriptedFileSystem& inner, const std::string& call) {
            if (call == "stat new" && log.reserved.empty() && inner.Contains("new")) {
                inner.MemoryFileSystem::Stat(kHandle, "new", placeholder);
            }
        });
        EXPECT_EQ(RenameWithoutReplacing(fs, kHandle, "old", "new", &log), logError);
        EXPECT_EQ(log.announced, std::vector<std::string>{"new"});
        EXPECT_FALSE(log.takenWhenAnnounced);
        ASSERT_EQ(log.reserved.size(), 1u);
        EXPECT_EQ(log.reserved[0].first, "new");
        EXPECT_EQ(log.reserved[0].second, placeholder);
        EXPECT_EQ(NamesOf(fs), std::set<std::string>{logError == 0 ? "new" : "old"});
    }
}

// A run killed right after making its placeholder must have said so first: when the intent
// cannot be written, no placeholder is made.
TEST(RenameWithoutReplacingTest, NoPlaceholderIsMadeUnlessAnnounced) {
    ScriptedFileSystem fs({kFlagRefused, kLinkRefused});
    fs.AddFile("old");
    RecordingLog log(fs, 0, ENOSPC);

    EXPECT_EQ(RenameWithoutReplacing(fs, kHandle, "old", "new", &log), ENOSPC);

    EXPECT_EQ(NamesOf(fs), std::set<std::string>{"old"});
    EXPECT_TRUE(log.reserved.empty());
    EXPECT_EQ(std::count(fs.calls().begin(), fs.calls().end(), "create new"), 0);
}

// What another program may do to the placeholder right before the check: whatever it leaves
// there is not renamed over, and what is still ours and empty is removed again.
TEST(RenameWithoutReplacingTest, APlaceholderMeddledWithIsNotRenamedOver) {
    const struct {
        const char* label;
        std::function<void(ScriptedFileSystem&)> meddle;
        int result;
        std::set<std::string> after;
    } cases[] = {
        {"Replaced",
         [](ScriptedFileSystem& fs) { fs.MemoryFileSystem::AddFile("new"); },
         EEXIST,
         {"old", "new"}},
        {"WrittenInto",
         [](ScriptedFileSystem& fs) { fs.WriteInto("new"); },
         EEXIST,
         {"old", "new"}},
        {"Removed",
         [](ScriptedFileSystem& fs) { fs.MemoryFileSystem::Unlink(kHandle, "new"); },
         EAGAIN,
         {"old"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScriptedFileSystem fs({kFlagRefused, kLinkRefused});
        fs.AddFile("old");
        int statsOfNew = 0;
        fs.MeddleBeforeEachCall([&](ScriptedFileSystem& inner, const std::string& call) {
            if (call == "stat new" && ++statsOfNew == 3) {
                c.meddle(inner);
            }
        });
        EXPECT_EQ(RenameWithoutReplacing(fs, kHandle, "old", "new"), c.result);
        EXPECT_TRUE(fs.replaced().empty());
        EXPECT_EQ(NamesOf(fs), c.after);
    }
}

// What another program does to the last resort's placeholder right before its check.
enum class Meddling { None, Replace, WriteInto, Remove };

// One mix of answers from the calls, with or without a target, for a file or a directory, with
// or without another program at the placeholder, and a journal that takes the placeholder or not.
struct Mix {
    bool targetExists;
    bool directory;
    std::vector<Fault> faults;
    Meddling meddling = Meddling::None;
    int logError = 0;
};

// Every mix: each choice below crossed with every other, decoded from one counter.
std::vector<Mix> EveryMix() {
    const int renameErrors[] = {0, EINVAL, ENOSYS, EOPNOTSUPP, EACCES, EIO};
    const int linkErrors[] = {0, EPERM, EMLINK, EOPNOTSUPP, ENOSYS, EACCES};
    const std::vector<Fault> unlinkOld[] = {
        {},
        {{Call::Unlink, "old", EIO}},
        {{Call::Unlink, "old", EIO, Effect::PerformThenFail}},
        {{Call::Unlink, "old", ENOENT, Effect::PerformThenFail}}};
    const int unlinkNewErrors[] = {0, EIO};
    const int statErrors[] = {0, EIO, EACCES};
    const int createErrors[] = {0, EACCES, EIO};
    const int renameReplacingErrors[] = {0, EROFS};
    const int logErrors[] = {0, ENOSPC};
    std::vector<Mix> mixes;
    for (int n = 0; n < 2 * 2 * 6 * 6 * 4 * 2 * 3 * 3 * 2 * 4 * 2; ++n) {
        int rest = n;
        const auto pick = [&rest](int choices) {
            const int choice = rest % choices;
            rest /= choices;
            return choice;
        };
        Mix mix{pick(2) == 1, pick(2) == 1, unlinkOld[pick(4)]};
        const std::pair<Fault, int> optional[] = {
            {{Call::RenameNoReplace, "", 0}, renameErrors[pick(6)]},
            {{Call::Link, "", 0}, linkErrors[pick(6)]},
            {{Call::Unlink, "new", 0}, unlinkNewErrors[pick(2)]},
            {{Call::Stat, "", 0}, statErrors[pick(3)]},
            {{Call::CreateExclusive, "", 0}, createErrors[pick(3)]},
            {{Call::RenameReplacing, "", 0}, renameReplacingErrors[pick(2)]}};
        for (auto [fault, error] : optional) {
            if (error != 0) {
                fault.error = error;
                mix.faults.push_back(fault);
            }
        }
        mix.meddling = static_cast<Meddling>(pick(4));
        mix.logError = logErrors[pick(2)];
        mixes.push_back(std::move(mix));
    }
    return mixes;
}

// The promises of the no-replace rename, checked after one mix.
::testing::AssertionResult PromisesHold(const Mix& mix) {
    ScriptedFileSystem fs(mix.faults);
    if (mix.directory) {
        fs.AddDirectory("old");
    } else {
        fs.AddFile("old");
    }
    if (mix.targetExists) {
        fs.AddFile("new");
    }
    std::map<std::string, FileIdentity> before = fs.entries();
    int statsOfNew = 0;
    fs.MeddleBeforeEachCall([&](ScriptedFileSystem& inner, const std::string& call) {
        if (call != "stat new" || ++statsOfNew != 3 || !inner.Contains("new")) {
            return;
        }
        const auto remove = [&] {
            if (inner.entries().at("new").is_directory) {
                inner.MemoryFileSystem::RemoveDirectory(kHandle, "new");
            } else {
                inner.MemoryFileSystem::Unlink(kHandle, "new");
            }
        };
        switch (mix.meddling) {
            case Meddling::None:
                break;
            case Meddling::Replace:
                remove();
                inner.MemoryFileSystem::AddFile("new");
                // Another program's file, kept like every file that was there before.
                before["theirs"] = inner.entries().at("new");
                break;
            case Meddling::WriteInto:
                // A directory that something was put into refuses the rename itself.
                if (!inner.entries().at("new").is_directory) {
                    inner.WriteInto("new");
                }
                break;
            case Meddling::Remove:
                remove();
                break;
        }
    });
    RecordingLog log(fs, mix.logError);
    const int result = RenameWithoutReplacing(fs, kHandle, "old", "new", &log);
    const std::map<std::string, FileIdentity>& after = fs.entries();
    const auto holds = [&](const char* name, const char* owner) {
        const auto entry = after.find(name);
        return entry != after.end() && entry->second == before.at(owner);
    };
    std::string calls;
    for (const std::string& call : fs.calls()) {
        calls += call + "; ";
    }
    const auto failure = [&](const std::string& what) {
        return ::testing::AssertionFailure() << what << " after " << calls << "result " << result;
    };

    if (!fs.replaced().empty()) {
        return failure("an existing entry was replaced");
    }
    for (const auto& [name, identity] : before) {
        const bool kept = std::any_of(after.begin(), after.end(),
                                      [&](const auto& entry) { return entry.second == identity; });
        if (!kept) {
            return failure("the file of \"" + name + "\" was lost");
        }
    }
    if (mix.targetExists && (result == 0 || !holds("new", "new"))) {
        return failure("the existing target was touched");
    }
    if (result == 0 && (after.count("old") != 0 || !holds("new", "old"))) {
        return failure("success, but the file is not under its new name alone");
    }
    // Where the system did an unlink it answered with an error and then cannot stat, the file
    // may live on under "new" despite the error.
    if (result != 0 && !holds("old", "old") && !holds("new", "old")) {
        return failure("failure, but the file left its old name");
    }
    return ::testing::AssertionSuccess();
}

TEST(RenameWithoutReplacingTest, PromisesHoldForEveryMixOfFailures) {
    const std::vector<Mix> mixes = EveryMix();
    EXPECT_EQ(mixes.size(), 165888u);
    for (const Mix& mix : mixes) {
        ASSERT_TRUE(PromisesHold(mix));
    }
}

// A way the file system refused for one entry whose rename then succeeded is not asked again for
// the next; a refusal followed by no success teaches nothing, since EINVAL also answers a name a
// file system cannot hold.
TEST(RenameWithoutReplacingTest, LearnsOnceWhatTheFileSystemRefuses) {
    struct Case {
        const char* label;
        std::vector<Fault> faults;
        std::vector<std::string> secondCalls;
    };
    const Case cases[] = {
        {"no-replace flag refused",
         {{Call::RenameNoReplace, "", EINVAL}},
         {"link b2 b", "unlink b2"}},
        {"links refused too",
         {{Call::RenameNoReplace, "", EINVAL}, {Call::Link, "", EPERM}},
         {"stat b2", "stat b", "create b", "stat b", "stat b", "rename b2 b"}},
        {"nothing refused", {}, {"renameat2 b2 b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScriptedFileSystem fs(c.faults);
        fs.AddFile("a2");
        fs.AddFile("b2");
        RenameWays ways;
        ASSERT_EQ(RenameWithoutReplacing(fs, kHandle, "a2", "a", nullptr, &ways), 0);
        const std::size_t first = fs.calls().size();
        ASSERT_EQ(RenameWithoutReplacing(fs, kHandle, "b2", "b", nullptr, &ways), 0);
        EXPECT_EQ(std::vector<std::string>(fs.calls().begin() + first, fs.calls().end()),
                  c.secondCalls);
        EXPECT_TRUE(ways.settled.load());
    }

    // Refused, and no other way succeeded: the next entry asks again.
    ScriptedFileSystem fs({{Call::RenameNoReplace, "", EINVAL}, {Call::Link, "", EINVAL}});
    fs.AddFile("a2");
    RenameWays ways;
    EXPECT_EQ(RenameWithoutReplacing(fs, kHandle, "a2", "a?", nullptr, &ways), EINVAL);
    EXPECT_FALSE(ways.noReplaceRefused.load());
    EXPECT_FALSE(ways.settled.load());

    // A folder is never given a link: its refusal says nothing of the files.
    ScriptedFileSystem folders({{Call::RenameNoReplace, "", EINVAL}, {Call::Link, "", EPERM}});
    folders.AddDirectory("d2");
    RenameWays learned;
    ASSERT_EQ(RenameWithoutReplacing(folders, kHandle, "d2", "d", nullptr, &learned), 0);
    EXPECT_TRUE(learned.noReplaceRefused.load());
    EXPECT_FALSE(learned.linksRefused.load());
}

}  // namespace
}  // namespace kestrava
