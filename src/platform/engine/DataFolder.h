// Where the game keeps its files: the per-user data folder and the content folder.
#pragma once

#include <string>

namespace scrap {

/// Folder lookups for the runner.
class DataFolder {
 public:
  /// The platform's per-user folder for this game (created if missing), or "" if unknown.
  static std::string DefaultDataDir();
  /// Creates dir (and parents); false with a reason if it cannot be used.
  static bool Prepare(const std::string& dir, std::string& error);
  /// The content folder beside the executable, else the one in the source tree.
  static std::string DefaultContentDir(const char* argv0);
};

}  // namespace scrap
