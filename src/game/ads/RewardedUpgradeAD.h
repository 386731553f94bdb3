// The module-upgrade offer widget, in the garage and in the finish window: the next level's
// icon and number; a tap asks for the rewarded advertisement that pays the upgrade.
#pragma once

#include <vector>

#include "platform/Engine.h"
#include "platform/UI.h"

namespace scrap {

class Module;

/// Shown by the ad manager's upgrade offer. The garage one (lobby) re-checks its offer whenever
/// the garage's modules change and hides when its module is no longer the one to upgrade.
class RewardedUpgradeAD : public Component {
 public:
  bool lobby = false;
  Ref<Image> itemIcon;
  Ref<TextLabel> itemLevelText;
  Ref<CanvasGroup> canvasGroup;
  /// The modules the offer upgrades, the first one shown.
  std::vector<Ref<Module>> upgradeModules;
  /// The widget's resting scale.
  Vector3 baseScale{1};

  void Load(ContentReader& reader) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnPointerDown(const PointerEventData& data) override;

  /// Displays the offer for modules (ready: breathing and tappable; else greyed).
  void Show(const std::vector<Ref<Module>>& modules);
  /// The tap: asks for the upgrade advertisement and hides the widget.
  void ADClicked();
  /// The garage's modules changed: hides the offer when its module is no longer the one the
  /// offer would pick for that family.
  void OnItemsUpdate();
  /// Stops taking the pointer.
  void DisableInput();

 private:
  bool subscribed_ = false;
};

}  // namespace scrap
