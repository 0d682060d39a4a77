// Calls in flight: every task handed over is done, in a process that may start no thread at all
// as in one that may; a task that throws hands its failure to Wait and the others still run.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

#include "run/calls_in_flight.h"

namespace kestrava {
namespace {

// Hands over `tasks` tasks to a pool of `limit`; 0 when each was done once and Wait rethrew the
// one failure, else a code that says what went wrong.
int HandOverAndWait(std::size_t limit, int tasks) {
    std::atomic<int> done{0};
    bool rethrown = false;
    {
        CallsInFlight calls(limit, limit);
        for (int i = 0; i < tasks; ++i) {
            calls.Run([&done, i] {
                ++done;
                if (i == 3) {
                    throw std::runtime_error("task 3");
                }
            });
        }
        try {
            calls.Wait();
        } catch (const std::runtime_error&) {
            rethrown = true;
        }
    }
    if (done != tasks) {
        return 1;
    }
    return rethrown ? 0 : 2;
}

TEST(CallsInFlight, DoesEveryTaskAndHandsOnTheFirstFailure) {
    for (const std::size_t limit : {1U, 2U, 8U}) {
        SCOPED_TRACE(limit);
        EXPECT_EQ(HandOverAndWait(limit, 40), 0);
    }
}

// In a child whose user may start no further process or thread (RLIMIT_NPROC; root is
// exempt, so the child becomes nobody first), the pool neither hangs nor crashes.
TEST(CallsInFlight, DoesEveryTaskWhereNoThreadCanStart) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer's runtime cannot start in a child without threads to spare";
#endif
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(30);  // a hang ends the child, and the test fails
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            std::_Exit(10);
        }
        const rlimit none{1, 1};
        if (::setrlimit(RLIMIT_NPROC, &none) != 0) {
            std::_Exit(11);
        }
        std::_Exit(HandOverAndWait(4, 40));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == 10 || WEXITSTATUS(status) == 11) {
        GTEST_SKIP() << "cannot limit the child's threads here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace kestrava
