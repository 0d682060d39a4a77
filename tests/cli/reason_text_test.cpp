// The command line's words for each outcome and reason.
#include "reason_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace kestrava::cli {
namespace {

TEST(ReasonTextTest, EachOutcomeAndReasonHasItsWords) {
    const auto describe = [](Outcome outcome, Reason reason, int error = 0) {
        return DescribeReason({"01 a.mp3", "a.mp3", outcome, reason, error});
    };
    EXPECT_EQ(describe(Outcome::NotRenamed, Reason::SystemError, EACCES), std::strerror(EACCES));
    EXPECT_EQ(describe(Outcome::NotRenamed, Reason::SystemError, EIO), std::strerror(EIO));
    EXPECT_EQ(describe(Outcome::NotRenamed, Reason::TargetExists),
              "an entry with the new name already exists");
    EXPECT_EQ(describe(Outcome::NotRenamed, Reason::WouldBeHidden),
              "the new name would hide it (it starts with a dot)");
    EXPECT_EQ(describe(Outcome::NotRenamed, Reason::UnusableName),
              "the new name would be empty, \".\" or \"..\"");
    EXPECT_EQ(describe(Outcome::LeftOut, Reason::None), "left out");
    EXPECT_EQ(describe(Outcome::NotReached, Reason::None), "not reached");
    EXPECT_EQ(describe(Outcome::Renamed, Reason::None), "");
    EXPECT_EQ(describe(Outcome::AlreadyClean, Reason::None), "");
}

}  // namespace
}  // namespace kestrava::cli
