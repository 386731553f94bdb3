// The money multiplier roulette of the finish window: an arrow swings over three zones; a tap
// stops it and asks for the rewarded advertisement that pays the zone's extra money.
#pragma once

#include <optional>

#include "platform/Engine.h"
#include "platform/UI.h"

namespace scrap {

/// Shown with the window's base money. Without a ready advertisement it shows twice the base,
/// half transparent, with no roulette. The total shown is what the player ends with when the
/// advertisement pays: the base (credited by the window) plus the zone's extra.
class RewardedMoneyAD : public Component {
 public:
  Ref<TextLabel> moneyCountText;
  Ref<CanvasGroup> canvasGroup;
  Ref<Image> arrow;
  /// The window's base money.
  int count = 0;
  /// The extra money of the zone the arrow is in.
  int rewardPending = 0;
  /// The arrow's world rotation as found at creation: where each swing starts.
  Quaternion baseArrowRotation{1, 0, 0, 0};
  Vector3 baseScale{1};

  void Load(ContentReader& reader) override;
  void Awake() override;
  void OnDisable() override;
  void LateUpdate() override;
  void OnPointerDown(const PointerEventData& data) override;

  /// Displays the offer for the window's base money.
  void Show(int moneyCount);
  /// Shows a total (whole numbers without decimals).
  void UpdateRewardText(float newCount);
  /// Stops taking the pointer.
  void DisableInput();
  /// The roulette is swinging.
  bool Spinning() const { return roulette_.IsRunning(); }

  /// The extra money of the zone for an arrow angle (world Euler z, degrees): a = |z - 180| with
  /// z in [0, 360); below 116 pays count, from 116 to below 162 three times count, above 162 five
  /// times. Exactly 162 belongs to no zone (nullopt: the zone does not change).
  static std::optional<int> ZoneExtra(float eulerZ, int count);

 private:
  Sequence RouletteSequence();
  Sequence TapSequence();
  // Takes the zone the arrow points at now.
  void UpdateZone();

  SequenceHandle roulette_;
  bool tapped_ = false;
};

}  // namespace scrap
