// The command line of the scrapline executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace scrap {

/// Everything the flags can set.
struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  std::optional<int64_t> frames;
  std::optional<double> seconds;
  std::optional<uint64_t> seed;
  std::string dataDir;
  std::string contentDir;
  std::string scriptFile;
  /// The scene to play, a file name in content/scenes without ".json"; empty: the game.
  std::string scene;
  int width = 540;
  int height = 960;
  bool sizeGiven = false;
  std::string screenshot;
  /// A WAV of everything the mixer produced, written when the run ends.
  std::string recordAudio;
  bool autoplay = false;
  /// With autoplay: buy no upgrade but the one the tutorial's lesson asks for.
  bool noUpgrades = false;
  std::optional<int> stages;
  /// How the local advertisements behave: "ready", "unready" or "fail".
  std::string ads = "ready";
};

/// Parses argv into options; on a bad flag or value returns false with error set.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);
/// The usage text printed by --help and after a bad flag.
std::string UsageText();

}  // namespace scrap
