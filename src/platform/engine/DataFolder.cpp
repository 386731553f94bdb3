/*
 * Finds and prepares the folders the runner reads and writes, reporting failure through return
 * values instead of logging. The per-user folder comes from SDL, and content is looked for beside
 * the executable before falling back to a path compiled into the build.
 */
#include "platform/engine/DataFolder.h"

#include <SDL.h>

#include <filesystem>
#include <system_error>

namespace scrap {

std::string DataFolder::DefaultDataDir() {
  char* path = SDL_GetPrefPath("Scrapline", "Scrapline");
  if (!path) return "";
  std::string result(path);
  SDL_free(path);
  return result;
}

bool DataFolder::Prepare(const std::string& dir, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir)) {
    error = "cannot use data folder " + dir + ": " + (ec ? ec.message() : "not a folder");
    return false;
  }
  return true;
}

std::string DataFolder::DefaultContentDir(const char* argv0) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // The /proc link exists only on Linux, so elsewhere argv0, resolved against the current
  // directory, stands in for it.
  if (ec && argv0) exe = std::filesystem::absolute(argv0, ec);
  if (!exe.empty()) {
    std::filesystem::path beside = exe.parent_path() / "content";
    if (std::filesystem::is_directory(beside / "scenes")) return beside.string();
  }
  return SCRAPLINE_SOURCE_CONTENT;
}

}  // namespace scrap
