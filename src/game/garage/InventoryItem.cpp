/*
 * Holds one entry's count and draws it, and turns one item into a dragged module. Count changes go
 * through ChangeCount, which stores the new count, refreshes the label and, at 0 or less, asks the
 * inventory manager to drop the entry. A drag takes the item first, then builds the module and
 * replays the pointer events on it, so that the module carries on the gesture.
 */
#include "game/garage/InventoryItem.h"

#include "game/core/MainManager.h"
#include "game/core/Saturating.h"
#include "game/garage/InventoryItemSO.h"
#include "game/garage/InventoryManager.h"
#include "game/garage/Module.h"
#include "game/garage/ModuleSorter.h"
#include "game/garage/Slot.h"
#include "game/garage/SlotManager.h"
#include "platform/Tween.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(InventoryItem);

namespace {
}  // namespace

void InventoryItem::Load(ContentReader& r) {
  r.Read("iconImg", iconImg);
  r.Read("countText", countText);
  r.Read("newMark", newMark);
  r.Read("isAD", isAD);
}

// The count is added to count_, so this is meant for a fresh entry, where count_ is 0. The id is
// stored first because ChangeCount uses it to ask for removal.
void InventoryItem::ItemSetUp(int id, int itemCount, const std::string& sprite,
                              const InventoryItemSO* item) {
  itemID_ = id;
  ChangeCount(itemCount);
  if (Image* icon = iconImg.Get(); icon && !sprite.empty()) {
    if (Texture2D* tex = Sprites::Get(sprite)) icon->sprite = tex;
  }
  itemSO = item;
  if (item && !item->itemName.empty()) gameObject()->SetName(item->itemName);
}

void InventoryItem::ChangeCount(int countToAdd) {
  if (countToAdd > 0) {
    if (Image* icon = iconImg.Get()) {
      Transform* t = icon->transform();
      if (Tweens::IsTweening(t)) Tweens::Kill(t, true);
      Tweens::PunchScale(t, Vector3(0.25f), 0.25f, 6, 1.0f);
    }
    count_ = SaturatingAdd(count_, countToAdd);
  } else {
    count_ = SaturatingAdd(count_, countToAdd);
    // Only a take clears the badge; a change of 0 leaves it as it is.
    if (countToAdd < 0) {
      if (GameObject* mark = newMark.Get()) mark->SetActive(false);
    }
  }
  UpdateCountText(count_);
  // count_ is already updated here, which RemoveItem relies on: it reads the count back and keeps
  // an entry that still holds something.
  if (count_ <= 0) {
    if (InventoryManager* inventory = MainManager::Inventory()) inventory->RemoveItem(itemID_);
  }
}

void InventoryItem::UpdateCountText(int newCount) {
  TextLabel* label = countText.Get();
  if (!label) return;
  // Going from 2 to 1 hides the label, although its text is still set to "1" below.
  if (newCount <= 1) {
    label->gameObject()->SetActive(false);
  } else if (!label->gameObject()->ActiveSelf()) {
    label->gameObject()->SetActive(true);
  }
  label->SetText(std::to_string(newCount));
}

void InventoryItem::SetShine(bool on) {
  Image* icon = iconImg.Get();
  if (UIShiny* shiny = icon ? icon->gameObject()->GetComponent<UIShiny>() : nullptr) {
    shiny->SetEnabled(on);
  }
}

Sequence InventoryItem::ShineSequence() {
  SetShine(true);
  co_await WaitForSeconds(kShineSeconds);
  SetShine(false);
}

void InventoryItem::PlayShiny() {
  if (gameObject()->ActiveInHierarchy()) StartSequence(ShineSequence());
}

void InventoryItem::MarkNew() {
  if (GameObject* mark = newMark.Get()) mark->SetActive(true);
}

void InventoryItem::OnBeginDrag(const PointerEventData& e) {
  if (isAD) return;
  SlotManager* slots = MainManager::Find(&MainManager::slotManager);
  ModuleSorter* sorter = slots ? slots->moduleSorter.Get() : nullptr;
  const Template* prefab = itemSO && itemSO->prefab ? itemSO->prefab.Get() : nullptr;
  // Without a place to build the module the item stays in the entry rather than vanish.
  if (!prefab || !sorter) {
    Log::Warning("Inventory entry " + gameObject()->Name() + " cannot make a module to drag");
    return;
  }
  // ChangeCount does not save, so the stored counts still include this item until the next save;
  // by then OnBeginDrag below has reported the module to KeepCounted.
  const int id = itemID_;
  ChangeCount(-1);  // may remove this entry (destroyed at the end of the frame)
  Scene& scene = *gameObject()->GetScene();
  GameObject* go = prefab->Instantiate(scene, Vector3(e.position, 0.0f), Quaternion(1, 0, 0, 0),
                                       sorter->transform());
  Module* module = go ? go->GetComponent<Module>() : nullptr;
  if (!module) {
    Log::Warning("Template " + prefab->Path() + " has no Module; the item goes back");
    if (go) scene.Destroy(go);
    // If the take emptied this entry, it has already left the manager's list, so a new entry is
    // made instead of this one being refilled.
    if (InventoryManager* inventory = MainManager::Inventory()) inventory->AddItem(id, 1);
    return;
  }
  if (EventSystem* events = EventSystem::Current()) {
    events->SetPointerPress(e.pointerId, go);
    events->SetPointerDrag(e.pointerId, go);
  }
  // The id must be set before OnBeginDrag, which passes it to KeepCounted, where an id of 0 is
  // ignored. OnDrag then puts the module at the pointer or on a fitting cell.
  module->AssignID(id);
  module->OnPointerDown(e);
  module->OnBeginDrag(e);
  module->OnDrag(e);
}

}  // namespace scrap
