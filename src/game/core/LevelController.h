// The root of one level: its sky, its fog colour and its three stages.
#pragma once

#include <memory>
#include <vector>

#include "platform/Engine.h"
#include "platform/Render.h"

namespace scrap {

class StageController;

/// stages has four entries: entry 0 is not used, entries 1 to 3 are the level's stages.
class LevelController : public Component {
 public:
  std::shared_ptr<Material> skybox;
  Color fogColor{0.66f, 0.83f, 0.95f, 1.0f};
  std::vector<Ref<StageController>> stages;

  void Load(ContentReader& reader) override;
  /// The stage with this number (1 to 3), or null.
  StageController* Stage(int number) const;
  /// For a level left behind: destroys everything under its root (stages, roads with their
  /// meshes, colliders and navigation, pit stops, spawn points) at the end of the frame. The
  /// root stays, so the level keeps its place in the list with its sky and fog.
  void ReleaseContent();
  /// Objects under the root, at any depth (none once the content is released).
  int ContentObjectCount() const;
};

}  // namespace scrap
