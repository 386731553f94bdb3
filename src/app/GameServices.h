// Installs the engine services a game scene needs (settings store, physics layers, ...).
#pragma once

#include <string>

namespace scrap {

class Scene;
class ContentLibrary;

/// The runner's one place for scene-wide services, shared by the executable and tests.
class GameServices {
 public:
  /// Throws ContentError when a content data file is bad.
  static void Install(Scene& scene, ContentLibrary& library, const std::string& dataDir);
};

}  // namespace scrap
