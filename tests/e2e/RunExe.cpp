#include "RunExe.h"

#include <unistd.h>

#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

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

ExeResult RunScrapline(const std::string& args) {
  std::string dir = MakeTempDir("run");
  std::string outPath = dir + "/out.txt", errPath = dir + "/err.txt";
  std::string cmd = "SDL_VIDEODRIVER=offscreen '" SCRAPLINE_EXE "' " + args + " >'" + outPath +
                    "' 2>'" + errPath + "' </dev/null";
  int status = std::system(cmd.c_str());
  ExeResult r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = Slurp(outPath);
  r.err = Slurp(errPath);
  std::filesystem::remove_all(dir);
  return r;
}

}  // namespace scrap::test
