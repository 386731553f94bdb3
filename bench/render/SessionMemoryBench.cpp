// Memory while rendering: the game itself (a separate process, so nothing of the benchmarks'
// own heap counts) autoplays 20 stages drawn offscreen, a first-run save whose car carries the
// first engine so the stages are won, and its resident set is read at every stage end. Goals:
// within 5 MB of its figure at the end of stage 3 from then on, and under 150 MB, over all 20
// stages (a run that ends early at its time cap fails the stage count).
// The software rasteriser's own code (its LLVM and driver libraries, file-backed pages a
// phone's GPU driver does not carry) is a third of the resident set here: the ceiling is held
// to the figure without those pages, and the resident set as measured is reported beside it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Goal.h"

extern char** environ;

namespace {

constexpr int kStages = 20;
constexpr int kFlatAfter = 3;  // the stage whose figure the later ones are held to
constexpr int kReadings = 10;          // of the resident set at each stage end,
constexpr useconds_t kReadingGapUs = 25000;  // 25 ms apart

/// The resident set of a process in MB, or NaN once it has gone.
double ResidentMb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return NAN;
}

/// Resident MB of the software GL driver's shared libraries in a process: file-backed pages of
/// its LLVM and of the DRI/gallium driver, from /proc/PID/smaps.
double DriverCodeMb(pid_t pid) {
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  std::string line;
  bool driver = false;
  double kb = 0;
  while (std::getline(smaps, line)) {
    if (line.empty()) continue;
    if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ')) {
      const size_t slash = line.find('/');
      const std::string path = slash == std::string::npos ? "" : line.substr(slash);
      driver = path.find("/dri/") != std::string::npos ||
               path.find("libLLVM") != std::string::npos ||
               path.find("libgallium") != std::string::npos;
    } else if (driver && line.rfind("Rss:", 0) == 0) {
      kb += std::atof(line.c_str() + 4);
    }
  }
  return kb / 1024.0;
}

/// Runs the game with these arguments (no shell) and hands every line of its output to
/// onLine; returns the exit status.
template <class OnLine>
int RunGame(const std::vector<std::string>& args, bool offscreen, OnLine onLine) {
  int out[2];
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv{const_cast<char*>(SCRAPLINE_EXECUTABLE)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::string(*e).rfind("SDL_VIDEODRIVER=", 0) != 0) env.emplace_back(*e);
  }
  if (offscreen) env.emplace_back("SDL_VIDEODRIVER=offscreen");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, SCRAPLINE_EXECUTABLE, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return -1;
  }
  FILE* in = fdopen(out[0], "r");
  char buffer[4096];
  while (in && std::fgets(buffer, sizeof buffer, in)) onLine(pid, std::string(buffer));
  if (in) std::fclose(in);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_RenderedSessionMemory(benchmark::State& state) {
  namespace fs = std::filesystem;
  double drift = NAN, peak = NAN, atFlat = NAN, last = NAN, peakLessDriver = NAN,
         driverCode = NAN;
  int ends = 0;
  for (auto _ : state) {
    char pattern[] = "/tmp/scrapline-memory-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
      state.SkipWithError("no temporary folder");
      return;
    }
    const std::string data = made;
    // The first-run car has no engine: put Engine_1 on the block left of the cabin, as a finger.
    std::ofstream(data + "/engine.txt") << "wait 2.5\ndrag-item 3 slot 33\nwait 0.5\nquit\n";
    const int installed = RunGame({"--headless", "--seed", "1", "--script", data + "/engine.txt",
                                   "--data-dir", data},
                                  false, [](pid_t, const std::string&) {});
    std::vector<double> rss, highs, lessDriver;
    // Capped in simulated time: a session whose autoplay stops pressing ends there, and the
    // stages it reached are reported.
    const int played = RunGame(
        // One stage more than measured: the readings after the last measured stage end are taken
        // while the game plays on, not while it shuts down.
        {"--autoplay", "--stages", std::to_string(kStages + 1), "--seconds", "1200", "--seed", "1",
         "--data-dir", data},
        true, [&](pid_t pid, const std::string& line) {
          if (line.find("\"stage_end\"") == std::string::npos) return;
          if (static_cast<int>(rss.size()) == kStages) return;
          // Within a frame the resident set swings by a few MB (the software driver's blocks of
          // the frame, made and freed): what the game holds is the least of a few readings over
          // a quarter of a second after the stage end, its peak the most.
          double low = ResidentMb(pid), high = low;
          for (int k = 0; k < kReadings - 1; ++k) {
            usleep(kReadingGapUs);
            const double r = ResidentMb(pid);
            if (std::isnan(r)) break;
            low = std::min(low, r);
            high = std::max(high, r);
          }
          const double code = DriverCodeMb(pid);
          rss.push_back(low);
          highs.push_back(high);
          lessDriver.push_back(high - code);
          driverCode = code;
        });
    fs::remove_all(data);
    if (installed != 0 || played != 0 || static_cast<int>(rss.size()) < kFlatAfter) {
      state.SkipWithError("the game run failed");
      return;
    }
    ends = static_cast<int>(rss.size());
    atFlat = rss[kFlatAfter - 1];
    drift = 0;
    peak = 0;
    peakLessDriver = 0;
    for (size_t i = kFlatAfter - 1; i < rss.size(); ++i) {
      drift = std::max(drift, std::fabs(rss[i] - atFlat));
      peak = std::max(peak, highs[i]);
      peakLessDriver = std::max(peakLessDriver, lessDriver[i]);
    }
    last = rss.back();
  }
  scrap::bench::Goal(state, "stages", ends, kStages, true);
  state.counters["rss_stage3_mb"] = atFlat;
  state.counters["rss_last_mb"] = last;
  scrap::bench::Goal(state, "rss_drift_mb", drift, 5.0);
  // As measured, and without the rasteriser's shared code (the figure a phone's would be).
  state.counters["rss_max_mb"] = peak;
  state.counters["driver_code_mb"] = driverCode;
  scrap::bench::Goal(state, "rss_max_less_driver_code_mb", peakLessDriver, 150.0);
}
BENCHMARK(BM_RenderedSessionMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
