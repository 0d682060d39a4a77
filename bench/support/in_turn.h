// Two ways of doing the same work timed in each iteration of one benchmark, each first in turn,
// so that neither always gains from the heap and caches the other warmed, and their ratio is
// free of drift between separate benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace kestrava::bench {

// The seconds since `start`.
double SecondsSince(std::chrono::steady_clock::time_point start);

// Each way returns the seconds it took, its setup left out. The reported time is `measured`'s
// (use UseManualTime); the counters hold both ways' milliseconds, as "<name>_ms", and the
// measured way's time over the reference's as "ratio".
void TimeInTurn(benchmark::State& state, const char* measuredName,
                const std::function<double()>& measured, const char* referenceName,
                const std::function<double()>& reference);

}  // namespace kestrava::bench
