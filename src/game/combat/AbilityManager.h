// The ability buttons of the play screen: one per ability type, each linked to the weapon or
// utility module of its kind that was created last.
#pragma once

#include <vector>

#include "game/core/GameTypes.h"
#include "platform/Engine.h"

namespace scrap {

class AbilityButton;
class CarPart;
class UtilitySystem;
class WeaponSystem;

/// One per scene; registers itself as MainManager's abilityManager at creation. While no scene
/// has one, callers find none and skip their calls. The calls are virtual so a test can stand
/// in a recording one.
class AbilityManager : public Component {
 public:
  /// Every ability button, one per ability type in use.
  std::vector<Ref<AbilityButton>> buttons;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// A weapon was set up / destroyed: the first button of its ability type drives it and
  /// shows / hides.
  virtual void LinkWeapon(WeaponSystem& weapon);
  virtual void UnlinkWeapon(WeaponSystem& weapon);
  /// A weapon part was destroyed: its button darkens.
  virtual void WeaponDestroyed(CarPart& weapon);
  /// A utility part was destroyed: its button darkens.
  virtual void UtilityDestroyed(CarPart& utility);
  /// A utility module was created / destroyed: the first button of its ability type shows it /
  /// hides.
  virtual void LinkUtility(UtilitySystem& utility);
  virtual void UnlinkUtility(UtilitySystem& utility);
  /// Restart and level end: every shown button is lit, refilled and ready.
  void ResetButtons();

  /// The first button of a type, or null.
  AbilityButton* ButtonFor(AbilityType type) const;

 private:
  std::vector<int> scriptHooks_;
  bool subscribed_ = false;
};

}  // namespace scrap
