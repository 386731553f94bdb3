// One inventory entry: an item's icon and count; dragging it turns one item into a module.
#pragma once

#include <string>

#include "platform/Engine.h"
#include "platform/Text.h"
#include "platform/UI.h"

namespace scrap {

struct InventoryItemSO;

/// The UI entry of one item kind under the inventory holder.
class InventoryItem : public Component {
 public:
  /// How long a new entry shines.
  static constexpr float kShineSeconds = 9.0f;

  /// The icon; its object carries a UIShiny, normally disabled.
  Ref<Image> iconImg;
  /// The count, shown only when it is 2 or more.
  Ref<TextLabel> countText;
  /// The new-item badge.
  Ref<GameObject> newMark;
  /// A locked item's entry: it cannot be dragged.
  bool isAD = false;
  const InventoryItemSO* itemSO = nullptr;

  void Load(ContentReader& reader) override;

  int itemID() const { return itemID_; }
  int count() const { return count_; }

  /// Fills a new entry: id, count (from 0), icon sprite, definition and object name.
  void ItemSetUp(int id, int itemCount, const std::string& sprite, const InventoryItemSO* item);
  /// Adds countToAdd (punching the icon when positive); an entry falling to 0 removes itself.
  void ChangeCount(int countToAdd);
  /// The label shows newCount, and only when it is 2 or more.
  void UpdateCountText(int newCount);
  /// Shines the icon for kShineSeconds.
  void PlayShiny();
  void MarkNew();

  /// Takes one item out and hands the drag over to a new module of it.
  void OnBeginDrag(const PointerEventData& e) override;

 private:
  Sequence ShineSequence();
  void SetShine(bool on);

  int itemID_ = 0;
  int count_ = 0;
};

}  // namespace scrap
