/*
 * Loads sample inputs, derives mutants from them with a seeded generator and feeds both to a
 * caller's check. RunFuzz drives it: the samples go first, unchanged, then mutants until the
 * count, the time or a test failure ends the run. Each input is stored in g_current before it is
 * checked, so that under AddressSanitizer a callback can write it to disk when the process dies.
 * Because that state is global, only one run can be active at a time.
 */
#include "fuzz/Mutator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace scrap::test {

namespace {
// The input being checked and where it goes if the process dies on it.
std::string g_current;
std::string g_crashFile;

#if defined(__SANITIZE_ADDRESS__)
// Runs while the process is dying, so it relies on the two globals alone. The explicit size keeps
// zero bytes in the input.
void SaveCrashInput() {
  if (FILE* f = std::fopen(g_crashFile.c_str(), "wb")) {
    std::fwrite(g_current.data(), 1, g_current.size(), f);
    std::fclose(f);
    std::fprintf(stderr, "fuzz: the input that failed is in %s\n", g_crashFile.c_str());
  }
}
#endif
}  // namespace

std::vector<CorpusEntry> LoadCorpus(const std::string& folder) {
  std::vector<CorpusEntry> corpus;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    corpus.push_back({entry.path().filename().string(), ss.str()});
  }
  // Directory order is unspecified and the mutator picks entries by index, so without the sort one
  // seed could give different mutants on another machine.
  std::sort(corpus.begin(), corpus.end(),
            [](const CorpusEntry& a, const CorpusEntry& b) { return a.name < b.name; });
  return corpus;
}

Mutator::Mutator(uint64_t seed, std::vector<std::string> dictionary)
    : rng_(seed), dictionary_(std::move(dictionary)) {}

// Applies one of eight equally likely edits; a dictionary insert holds two of the eight. On an
// empty string the flip, erase, repeat and overwrite cases do nothing.
void Mutator::Edit(std::string& s, const std::vector<CorpusEntry>& corpus) {
  switch (Below(8)) {
    case 0:  // flip a bit
      if (!s.empty()) s[Below(s.size())] ^= static_cast<char>(1u << Below(8));
      break;
    case 1:  // a random byte in
      s.insert(s.begin() + static_cast<std::ptrdiff_t>(Below(s.size() + 1)),
               static_cast<char>(Below(256)));
      break;
    case 2:  // a range out
      if (!s.empty()) {
        size_t at = Below(s.size());
        // The length stays inside the string: with 10 bytes and at = 7, one to three bytes go.
        s.erase(at, 1 + Below(std::min<size_t>(s.size() - at, 32)));
      }
      break;
    case 3:  // a range repeated
      if (!s.empty()) {
        size_t at = Below(s.size());
        std::string piece = s.substr(at, 1 + Below(std::min<size_t>(s.size() - at, 64)));
        size_t times = 1 + Below(8);
        std::string run;
        // At most 64 bytes eight times over, so one edit adds no more than 512 bytes.
        for (size_t i = 0; i < times; ++i) run += piece;
        s.insert(at, run);
      }
      break;
    case 4:
    case 5:  // a token of the language in
      if (!dictionary_.empty())
        s.insert(Below(s.size() + 1), dictionary_[Below(dictionary_.size())]);
      break;
    case 6:  // a token of the language over what stands there
      if (!dictionary_.empty() && !s.empty()) {
        const std::string& t = dictionary_[Below(dictionary_.size())];
        size_t at = Below(s.size());
        // Near the end the token runs past the old text: four bytes over the last two make the
        // string two longer.
        s.replace(at, std::min(t.size(), s.size() - at), t);
      }
      break;
    default:  // the tail of another entry
      if (!corpus.empty()) {
        const std::string& other = corpus[Below(corpus.size())].bytes;
        // Either cut can fall at the very end, so each half may be empty.
        s = s.substr(0, Below(s.size() + 1)) + other.substr(Below(other.size() + 1));
      }
      break;
  }
}

std::string Mutator::Mutate(const std::vector<CorpusEntry>& corpus) {
  std::string s = corpus.empty() ? std::string() : corpus[Below(corpus.size())].bytes;
  size_t edits = 1 + Below(4);
  for (size_t i = 0; i < edits; ++i) Edit(s, corpus);
  return s;
}

FuzzBudget FuzzBudget::FromEnvironment(int runs, double seconds, uint64_t seed) {
  FuzzBudget b{runs, seconds, seed};
  // Text that is not a number reads as 0. With 0 runs the samples are still checked, since RunFuzz
  // applies the budget to mutants only.
  if (const char* v = std::getenv("SCRAPLINE_FUZZ_RUNS")) b.runs = std::atoi(v);
  if (const char* v = std::getenv("SCRAPLINE_FUZZ_SECONDS")) b.seconds = std::atof(v);
  if (const char* v = std::getenv("SCRAPLINE_FUZZ_SEED")) b.seed = std::strtoull(v, nullptr, 10);
  return b;
}

int RunFuzz(const std::string& name, const std::vector<CorpusEntry>& corpus, Mutator& mutator,
            const FuzzBudget& budget, const std::function<void(const std::string&)>& check) {
  g_crashFile = "fuzz-crash-" + name + ".bin";
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_set_death_callback(SaveCrashInput);
#endif
  const auto start = std::chrono::steady_clock::now();
  int run = 0;
  // The first failing input is enough; the rest would repeat it.
  for (const CorpusEntry& e : corpus) {
    g_current = e.bytes;
    check(g_current);
    ++run;
    if (::testing::Test::HasFailure()) return run;
  }
  // The samples already count towards budget.runs. The clock is read between inputs, so a slow
  // check can overrun the time.
  for (; run < budget.runs && !::testing::Test::HasFailure(); ++run) {
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >
        budget.seconds)
      break;
    g_current = mutator.Mutate(corpus);
    check(g_current);
  }
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_set_death_callback(nullptr);
#endif
  return run;
}

}  // namespace scrap::test
