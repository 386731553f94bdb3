// State a scene owns that takes no part in the frame: tables and registries such as the layer
// names, the physics settings, script hooks, game events and component singletons.
#pragma once

#include <cstddef>

namespace scrap {

/// Base of scene-owned state reached through Scene::State<T>(). Created on first use and freed
/// with its scene, after the scene's objects and subsystems, so teardown callbacks still see it.
class SceneState {
 public:
  virtual ~SceneState() = default;

  /// A small dense key per state type, handed out on first use; for Scene only.
  template <class T>
  static size_t KeyOf() {
    static const size_t key = NextKey();
    return key;
  }

 private:
  static size_t NextKey();
};

}  // namespace scrap
