// The bonus-item offer widget: an item the player gets or upgrades by watching a rewarded
// advertisement (the finish window's bonus item; a locked item's entry in the garage).
#pragma once

#include "platform/Engine.h"
#include "platform/UI.h"

namespace scrap {

struct InventoryItemSO;

/// The finish window's widget is shown through Show (greyed while no advertisement is ready);
/// a locked inventory entry's widget (lobby) gets its item from the inventory and is always
/// tappable.
class RewardedItemAD : public Component {
 public:
  bool lobby = false;
  Ref<TextLabel> itemName;
  Ref<Image> icon;
  Ref<CanvasGroup> canvasGroup;
  /// The widget's resting scale.
  Vector3 baseScale{1};
  /// The item offered.
  const InventoryItemSO* item = nullptr;

  void Load(ContentReader& reader) override;
  void OnDisable() override;
  void OnPointerDown(const PointerEventData& data) override;

  /// Displays the offer of itemSO.
  void Show(const InventoryItemSO& itemSO);
  /// The tap: asks for the item advertisement; the finish window's widget hides.
  void ADClicked();
};

}  // namespace scrap
