// Folders of a tree in flight: a folder waits for every folder below it, and one queued behind
// them is handed back by the last of them to leave, never earlier and never lost.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "run/folders_in_flight.h"

namespace kestrava {
namespace {

// Runs what each Leave hands back, as the tree run does, and says which folders ran.
struct Ran {
    std::vector<std::string> folders;
    std::function<void()> Folder(std::string path) {
        return [this, path] { folders.push_back(path); };
    }
    void RunFreed(const std::vector<std::function<void()>>& freed) {
        for (const std::function<void()>& run : freed) {
            run();
        }
    }
};

TEST(FoldersInFlight, AFolderQueuedBehindTheFoldersBelowItIsHandedBackByTheLastToLeave) {
    FoldersInFlight inFlight;
    Ran ran;
    EXPECT_TRUE(inFlight.EnterOrQueue("A/a1", ran.Folder("A/a1")));
    EXPECT_TRUE(inFlight.EnterOrQueue("A/a2", ran.Folder("A/a2")));
    EXPECT_TRUE(inFlight.EnterOrQueue("B", ran.Folder("B")));  // beside A: no wait
    EXPECT_FALSE(inFlight.EnterOrQueue("A", ran.Folder("A")));
    EXPECT_FALSE(inFlight.EnterOrQueue("", ran.Folder("")));

    EXPECT_TRUE(inFlight.Leave("A/a1").empty());  // A/a2 still runs
    ran.RunFreed(inFlight.Leave("A/a2"));
    EXPECT_EQ(ran.folders, std::vector<std::string>{"A"});  // the chosen folder waits for A, B

    ran.RunFreed(inFlight.Leave("B"));
    EXPECT_EQ(ran.folders, std::vector<std::string>{"A"});
    ran.RunFreed(inFlight.Leave("A"));
    EXPECT_EQ(ran.folders, (std::vector<std::string>{"A", ""}));
    ran.RunFreed(inFlight.Leave(""));
    inFlight.WaitForAll();  // nothing left in flight or queued: returns
}

TEST(FoldersInFlight, AFolderWithNothingBelowItInFlightEntersAtOnce) {
    FoldersInFlight inFlight;
    EXPECT_TRUE(inFlight.EnterOrQueue("A/a1", [] {}));
    EXPECT_TRUE(inFlight.Leave("A/a1").empty());
    EXPECT_TRUE(inFlight.EnterOrQueue("A", [] {}));
    // A folder whose name only starts like one in flight is not below it.
    EXPECT_TRUE(inFlight.EnterOrQueue("A b", [] {}));
}

}  // namespace
}  // namespace kestrava
