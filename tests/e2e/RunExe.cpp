#include "RunExe.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <sys/wait.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace scrap::test {

namespace {
std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

std::string MakeTempDir(const std::string& tag) {
  static int counter = 0;
  auto dir = std::filesystem::temp_directory_path() /
             ("scrap-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

ExeResult RunScrapline(const std::string& args, int timeoutSeconds) {
  std::string dir = MakeTempDir("run");
  std::string outPath = dir + "/out.txt", errPath = dir + "/err.txt";
  // A run with a window loads the GL driver, whose worker threads the leak checker's thread
  // tracer can crash on at exit (it reads their thread-local blocks); such runs skip the leak
  // check, which every headless run of the same game code still makes.
  const bool windowed = args.find("--headless") == std::string::npos;
  const std::string leaks =
      windowed ? "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" " : "";
  std::string cmd = leaks + "SDL_VIDEODRIVER=offscreen exec '" SCRAPLINE_EXE "' " + args + " >'" +
                    outPath + "' 2>'" + errPath + "' </dev/null";
  ExeResult r;
  // A process group of its own, so a run that hangs is killed together with anything it
  // started, and the test fails at once instead of at the runner's limit.
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (pid < 0) {
    ADD_FAILURE() << "cannot start scrapline: fork failed";
    std::filesystem::remove_all(dir);
    return r;
  }
  ::setpgid(pid, pid);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  auto pause = std::chrono::milliseconds(1);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      r.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  r.exitCode = !r.timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = Slurp(outPath);
  r.err = Slurp(errPath);
  std::filesystem::remove_all(dir);
  if (r.timedOut) {
    ADD_FAILURE() << "scrapline " << args << " was still running after " << timeoutSeconds
                  << " s and was killed; stderr so far:\n"
                  << r.err;
  }
  return r;
}

}  // namespace scrap::test
