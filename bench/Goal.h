// Goal counters: a benchmark that checks a budget reports the bound, its figure and whether it
// met it, so one run of the benchmark binary prints pass or fail for every goal.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace scrap::bench {

/// Reports `name` = figure and `name_bound` = bound, and folds figure <= bound into the
/// benchmark's `goal_pass` (1 only while every goal it reported holds). Use atLeast for goals
/// that are floors (figure >= bound).
inline void Goal(benchmark::State& state, const std::string& name, double figure, double bound,
                 bool atLeast = false) {
  bool pass = atLeast ? figure >= bound : figure <= bound;
  state.counters[name] = figure;
  state.counters[name + "_bound"] = bound;
  auto it = state.counters.find("goal_pass");
  double previous = it == state.counters.end() ? 1.0 : it->second.value;
  state.counters["goal_pass"] = previous != 0 && pass ? 1.0 : 0.0;
}

}  // namespace scrap::bench
