// A seeded mutation driver: byte-level and dictionary mutations of a corpus of sample inputs,
// replayable from its seed, bounded by a count and a time budget.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace scrap::test {

/// One input of a corpus: the file it came from and its bytes.
struct CorpusEntry {
  std::string name;
  std::string bytes;
};

/// Reads every file of a corpus folder (sorted by name, so runs replay).
std::vector<CorpusEntry> LoadCorpus(const std::string& folder);

/// Mutates corpus entries with tokens of the input's language added to random bytes.
class Mutator {
 public:
  Mutator(uint64_t seed, std::vector<std::string> dictionary);
  /// A mutant of one of the entries: one to four edits, sometimes spliced with another entry.
  std::string Mutate(const std::vector<CorpusEntry>& corpus);

 private:
  void Edit(std::string& s, const std::vector<CorpusEntry>& corpus);
  size_t Below(size_t n) {
    return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng_);
  }

  std::mt19937_64 rng_;
  std::vector<std::string> dictionary_;
};

/// How long a fuzz run goes: the count of inputs and the wall-clock budget, whichever ends
/// first, and the seed. SCRAPLINE_FUZZ_RUNS, SCRAPLINE_FUZZ_SECONDS and SCRAPLINE_FUZZ_SEED
/// override them for a longer search by hand.
struct FuzzBudget {
  int runs;
  double seconds;
  uint64_t seed;
  static FuzzBudget FromEnvironment(int runs, double seconds, uint64_t seed);
};

/// Runs check on the corpus entries as they are, then on mutants until the budget is spent.
/// Before each input it is kept where a crash report can name it (fuzz-crash-<name>.bin in the
/// working folder, written only when the process dies under the sanitizers). Returns the
/// number of inputs run.
int RunFuzz(const std::string& name, const std::vector<CorpusEntry>& corpus, Mutator& mutator,
            const FuzzBudget& budget, const std::function<void(const std::string&)>& check);

}  // namespace scrap::test
