// Runs the scrapline executable in a child process and collects its exit code and output.
#pragma once

#include <string>

namespace scrap::test {

/// What one run of the executable produced.
struct ExeResult {
  int exitCode = -1;  // -1 when the run was killed (by a signal or by the timeout)
  bool timedOut = false;
  std::string out;
  std::string err;
};

/// Wall-clock seconds a run may take before it is killed; generous for the sanitizer build on
/// two cores, far below the test runner's own limit.
inline constexpr int kDefaultRunTimeoutSeconds = 150;

/// Runs scrapline with the given arguments (shell-quoted by the caller) in offscreen mode. A run
/// still going after timeoutSeconds is killed with its children and fails the calling test.
ExeResult RunScrapline(const std::string& args, int timeoutSeconds = kDefaultRunTimeoutSeconds);

/// A fresh empty folder under the system temp folder, removed by the caller.
std::string MakeTempDir(const std::string& tag);

}  // namespace scrap::test
