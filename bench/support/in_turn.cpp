/*
 * Times two callbacks alternately within one benchmark loop, sums their seconds and publishes
 * averages and a ratio as counters.
 */
#include "in_turn.h"

#include <string>

namespace kestrava::bench {

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void TimeInTurn(benchmark::State& state, const char* measuredName,
                const std::function<double()>& measured, const char* referenceName,
                const std::function<double()>& reference) {
    double measuredTotal = 0;
    double referenceTotal = 0;
    int iteration = 0;
    for (auto _ : state) {
        // Even iterations run `measured` first, odd ones `reference`; the swap is undone below so
        // each time reaches its own total.
        const bool measuredFirst = iteration % 2 == 0;
        const double first = measuredFirst ? measured() : reference();
        const double second = measuredFirst ? reference() : measured();
        const double measuredTime = measuredFirst ? first : second;
        measuredTotal += measuredTime;
        referenceTotal += measuredFirst ? second : first;
        ++iteration;
        state.SetIterationTime(measuredTime);
    }
    // Totals are in seconds: 0.006 over 3 iterations gives 2 ms. The ratio divides the totals, so
    // long iterations weigh more.
    state.counters[std::string(measuredName) + "_ms"] = measuredTotal * 1e3 / iteration;
    state.counters[std::string(referenceName) + "_ms"] = referenceTotal * 1e3 / iteration;
    state.counters["ratio"] = measuredTotal / referenceTotal;
}

}  // namespace kestrava::bench
