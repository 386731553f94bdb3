// A burst of small round sparks flying out of a UI object and fading: the upgrade panel's
// effect, drawn in the canvas like the rest of the panel.
#pragma once

#include <vector>

#include "platform/Engine.h"
#include "platform/UI.h"

namespace scrap {

/// Play() throws count sparks from the object's centre outwards over duration; each spark is
/// a child image destroyed when it has faded.
class UiBurst : public Component {
 public:
  int count = 12;
  /// How far the sparks fly, in reference units.
  float distance = 180.0f;
  float duration = 0.5f;
  /// A spark's size in reference units.
  float size = 26.0f;
  Color color{1.0f, 0.85f, 0.3f, 1.0f};

  void Load(ContentReader& reader) override;
  void OnDisable() override;

  void Play();
  /// Sparks are still on their way.
  bool IsPlaying() const;
  /// How many times Play ran (tests and the dump read it).
  int PlayCount() const { return playCount_; }

 private:
  std::vector<Ref<GameObject>> sparks_;
  int playCount_ = 0;
};

}  // namespace scrap
