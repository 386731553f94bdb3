// Runs the scrapline executable in a child process and collects its exit code and output.
#pragma once

#include <string>

namespace scrap::test {

/// What one run of the executable produced.
struct ExeResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

/// Runs scrapline with the given arguments (shell-quoted by the caller) in offscreen mode.
ExeResult RunScrapline(const std::string& args);

/// A fresh empty folder under the system temp folder, removed by the caller.
std::string MakeTempDir(const std::string& tag);

}  // namespace scrap::test
