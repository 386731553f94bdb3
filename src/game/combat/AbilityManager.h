// The ability buttons: one per installed weapon and utility. Only the calls other subsystems
// make exist so far.
#pragma once

#include "platform/Engine.h"

namespace scrap {

class CarPart;
class UtilitySystem;

/// One per scene; registers itself as MainManager's abilityManager at creation. While no scene
/// has one, callers find none and skip their calls. The calls are virtual so a test can stand
/// in a recording one.
class AbilityManager : public Component {
 public:
  void Awake() override;
  void OnDestroy() override;

  /// A weapon part was destroyed: its button darkens.
  virtual void WeaponDestroyed(CarPart& weapon);
  /// A utility part was destroyed: its button darkens.
  virtual void UtilityDestroyed(CarPart& utility);
  /// A utility module was created / destroyed: the first button of its ability type shows it /
  /// hides.
  virtual void LinkUtility(UtilitySystem& utility);
  virtual void UnlinkUtility(UtilitySystem& utility);
};

}  // namespace scrap
