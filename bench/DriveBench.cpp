// A minute of the whole game driving itself, headless: the assembled scene, the car with an
// engine, autoplay pressing start at every pit stop, levels laid as the car goes.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "game/core/StoredPrefs.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int Run(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"scrapline"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Autoplay's stage lines would interleave with the benchmark table.
  std::ostringstream sink;
  std::streambuf* old = std::cout.rdbuf(sink.rdbuf());
  int code = scrap::RunApp(static_cast<int>(all.size()), argv.data());
  std::cout.rdbuf(old);
  return code;
}

// The first-run car has no engine; a saved loadout with one on the block left of the cabin.
bool AddEngine(const std::string& db) {
  sqlite3* h = nullptr;
  if (sqlite3_open(db.c_str(), &h) != SQLITE_OK) return false;
  std::string text;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(h, "SELECT value FROM settings WHERE key = 'ModulesInserted'", -1, &st,
                     nullptr);
  if (sqlite3_step(st) == SQLITE_ROW)
    text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  std::vector<int32_t> modules = scrap::StoredPrefs::DecodeIntArray("ModulesInserted", text);
  bool ok = modules.size() > 33;
  if (ok) {
    modules[33] = 3;
    const std::string out = scrap::StoredPrefs::EncodeIntArray(modules);
    sqlite3_prepare_v2(h, "UPDATE settings SET value = ?1 WHERE key = 'ModulesInserted'", -1, &st,
                       nullptr);
    sqlite3_bind_text(st, 1, out.c_str(), -1, SQLITE_TRANSIENT);
    ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return ok;
}

// Simulated seconds per wall second over 60 s of play, the start-up (scene, first levels)
// taken out by timing a one-second run of the same data folder beside it.
void BM_DriveOneMinuteHeadless(benchmark::State& state) {
  double ratio = 0;
  for (auto _ : state) {
    const fs::path data = fs::temp_directory_path() / "scrapline-drive-bench";
    fs::remove_all(data);
    const std::string dir = data.string();
    if (Run({"--headless", "--seconds", "1", "--data-dir", dir}) != 0 ||
        !AddEngine(dir + "/settings.db")) {
      state.SkipWithError("could not prepare the data folder");
      return;
    }
    const fs::path saved = data / "settings.db";
    const fs::path copy = data.parent_path() / "scrapline-drive-bench.db";
    fs::copy_file(saved, copy, fs::copy_options::overwrite_existing);
    auto t0 = Clock::now();
    Run({"--headless", "--autoplay", "--seed", "1", "--seconds", "1", "--data-dir", dir});
    auto t1 = Clock::now();
    fs::copy_file(copy, saved, fs::copy_options::overwrite_existing);
    Run({"--headless", "--autoplay", "--seed", "1", "--seconds", "61", "--data-dir", dir});
    auto t2 = Clock::now();
    const double startup = std::chrono::duration<double>(t1 - t0).count();
    const double whole = std::chrono::duration<double>(t2 - t1).count();
    ratio = 60.0 / (whole - startup);
    fs::remove_all(data);
    fs::remove(copy);
  }
  state.counters["sim_s_per_wall_s"] = ratio;
}
BENCHMARK(BM_DriveOneMinuteHeadless)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
