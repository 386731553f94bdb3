// A money crate in the garage that pays out through a rewarded advertisement.
#pragma once

#include "platform/Engine.h"
#include "platform/Text.h"

namespace scrap {

/// Dropped in the garage by the chest offer; lives until pressed or until the next level
/// starts. Its amount grows with the level's money curve and the stage.
class CrateBonus : public Component {
 public:
  Ref<TextLabel> rewardText;
  int reward = 0;

  void Load(ContentReader& reader) override;
  void Start() override;
  void OnDestroy() override;
  void OnPointerDown(const PointerEventData& data) override;
  /// Stops listening and removes the crate.
  void Despawn();

  /// The amount of a crate at a level and stage, from a money curve value.
  static int RewardFor(float curveValue, int stage);

 private:
  bool subscribed_ = false;
};

}  // namespace scrap
