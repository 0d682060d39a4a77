// Another program creates, deletes and renames entries in the directory while the run renames
// thousands of files in it; on a disk-backed directory, where the run's rename is atomic.
#include <gtest/gtest.h>

#include <iostream>

#include "chaos.h"
#include "environment.h"
#include "temp_directory.h"

namespace kestrava::testing {
namespace {

TEST(ChaosTest, NoFileIsLostOrReplacedWhileAnotherProgramWorksInTheDirectory) {
    const std::size_t rounds = SizeFromEnvironment("KESTRAVA_CHAOS_ROUNDS", 1);
    for (std::size_t round = 0; round < rounds; ++round) {
        TempDirectory directory;
        ChaosOptions options;
        options.files = SizeFromEnvironment("KESTRAVA_CHAOS_FILES", 10'000);
        const ChaosResult result = RenameUnderChaos(directory.path(), options);
        for (const std::string& problem : result.problems) {
            ADD_FAILURE() << problem;
        }
        EXPECT_GT(result.renamed, 0u);
        std::cout << "chaos round " << round + 1 << ": " << options.files << " files, met "
                  << result.met << ", renamed " << result.renamed << ", target taken "
                  << result.targetExists << ", system errors " << result.systemErrors << ", "
                  << result.otherPartyOperations << " operations by the other party, "
                  << result.seconds << " s" << std::endl;
        if (!result.problems.empty()) {
            break;
        }
    }
}

}  // namespace
}  // namespace kestrava::testing
