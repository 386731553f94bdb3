// One on-screen ability button: fires its weapon or runs its utility, counts the load, shows
// the duration and cooldown fill, and darkens while its module is destroyed.
#pragma once

#include "game/core/GameTypes.h"
#include "platform/Engine.h"
#include "platform/Text.h"
#include "platform/UI.h"

namespace scrap {

class UtilitySystem;
class WeaponSystem;

/// On each button under the ability canvas; its face image takes the presses.
class AbilityButton : public Component {
 public:
  AbilityType abilityType = AbilityType::Turret;
  Ref<WeaponSystem> weapon;
  Ref<UtilitySystem> utility;
  /// The face: its raycast target flag lets presses in or blocks them; its colour darkens.
  Ref<Image> buttonImg;
  /// The duration and cooldown fill (0 to 1).
  Ref<Image> fillImg;
  Ref<Image> ammoTextPad;
  Ref<TextLabel> ammoText;
  Color darkenColor{0.4f, 0.4f, 0.4f, 0.6f};
  bool useAmmoCount = true;
  Vector3 baseScale{1};
  Ref<UIEffect> uiEffect;
  int lastAmmoCount = 0;

  static constexpr float kCooldownEffect = 0.9f;
  static constexpr float kShrink = 0.9f;
  static constexpr float kTweenTime = 0.2f;
  static constexpr float kDarkenTime = 0.5f;
  static constexpr float kPunch = 0.15f;
  static constexpr float kPunchTime = 0.5f;
  static constexpr int kPunchVibrations = 6;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;

  /// Adds count to the load (unless the weapon changed it itself), starts the cooldown when
  /// the load is empty, and shows the count.
  void ChangeAmmoCount(int count, bool changedInSystem);
  /// The module was destroyed: dark, small, blocked.
  void Darken();
  /// Restart or level end: lit, full size, refilled, ready.
  void Lighten();
  /// Stops a running duration or cooldown and refills the load.
  void ResetCooldown();
  /// Starts the cooldown sequence (presses blocked, fill falling over cooldown seconds).
  void StartCooldown(float cooldown);

  /// Shows a fresh load's count (a weapon just linked).
  void ShowLoad(int count);

  /// What the state dump shows.
  bool Linked() const { return weapon || utility; }
  bool Cooling() const { return cooling_; }
  bool Dark() const { return dark_; }
  /// The face takes presses.
  bool Ready() const;

 private:
  Sequence GoOnCooldown(float cooldown);
  Sequence UtilityActivated(float duration, float cooldown);
  void ShowAmmo(bool show);
  void SetAmmoText(int count);
  void SetFaceTakesPresses(bool take);

  bool cooling_ = false;
  bool dark_ = false;
};

}  // namespace scrap
