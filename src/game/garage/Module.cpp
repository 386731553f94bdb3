#include "game/garage/Module.h"

#include "game/car/CarBuilder.h"
#include "game/core/EventManager.h"
#include "game/core/MainManager.h"
#include "game/core/SaveManager.h"
#include "game/garage/InventoryManager.h"
#include "game/garage/ModuleSorter.h"
#include "game/garage/Slot.h"
#include "game/garage/SlotManager.h"
#include "game/garage/SlotUtilities.h"
#include "game/garage/UpgradeUtilities.h"
#include "platform/Audio.h"
#include "platform/Tween.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(Module);

void Module::Load(ContentReader& r) {
  r.ReadEnum("classType", classType, {"None", "Attack", "Defense", "Speed", "Body"});
  r.Read("mountType", mountType);
  r.Read("size", size);
  r.Read("prefabToSpawn", prefabToSpawn);
  r.Read("doubleSlotted", doubleSlotted);
  r.Read("hoverWheel", hoverWheel);
  r.Read("imgFunctional", imgFunctional);
  r.Read("imgVisual", imgVisual);
  if (size.x < 1 || size.y < 1) r.Fail("a module covers at least one cell each way");
}

void Module::Awake() {
  if (!imgFunctional) imgFunctional = gameObject()->GetComponent<Image>();
  if (!imgVisual) imgVisual = imgFunctional;
}

void Module::SelectableOn() {
  if (Image* img = imgFunctional.Get()) img->raycastTarget = true;
}

void Module::SelectableOff() {
  if (Image* img = imgFunctional.Get()) img->raycastTarget = false;
}

void Module::LoadModule(Slot* slot, int id) {
  SlotManager* manager =
      MainManager::Instance() ? MainManager::Instance()->slotManager.Get() : nullptr;
  if (!slot || !manager) return;
  AssignID(id);
  SlotUtilities::SlotInsert(slot, this, true, false);
  lastSlot = slot;
  if (IsCore() && objectInScene) manager->spawnedCoreObject = objectInScene->transform();
  transform()->SetPosition(slot->transform()->Position());
}

namespace {
ModuleSorter* Sorter() {
  SlotManager* slots = MainManager::Slots();
  return slots ? slots->moduleSorter.Get() : nullptr;
}
}  // namespace

void Module::RemoveFromCar() {
  if (CarBuilder* builder = MainManager::Find(&MainManager::carBuilder))
    builder->RemoveModule(this);
}

void Module::ReturnToInventory() {
  RemoveFromCar();
  if (InventoryManager* inventory = MainManager::Inventory()) inventory->AddItem(itemID_, 1);
  gameObject()->GetScene()->Destroy(gameObject());
}

void Module::OnPointerDown(const PointerEventData&) {
  if (returning_) return;  // on its way back: no longer the player's to move
  if (SlotManager* slots = MainManager::Slots()) slots->ModulesSelectableOff();
}

void Module::OnPointerUp(const PointerEventData&) {
  if (returning_) return;  // on its way back: no longer the player's to move
  if (SlotManager* slots = MainManager::Slots()) {
    slots->ModulesSelectableOn(nullptr);
    slots->StopHighlight();
  }
}

void Module::OnBeginDrag(const PointerEventData&) {
  if (returning_) return;  // on its way back: no longer the player's to move
  SlotManager* slots = MainManager::Slots();
  if (!IsCore()) UpgradeUtilities::UpgradabilityCheck(*this);
  if (ModuleSorter* sorter = Sorter()) sorter->ShowInFront(this);
  ColorRevert();
  // A new drag starts clean: a cell left from the last drop must be checked again before
  // anything snaps or is anchored there.
  targetSlot.Reset();
  snapToSlot = false;
  if (isInstalled && slots) {
    if (Slot* slot = slots->GetInsertedSlot(this)) {
      SlotUtilities::SlotEject(slot, this);
      lastSlot = slot;
    }
  }
  // Held in the hand the module is in neither saved array: the saved inventory counts it until
  // it lands on a slot, is upgraded, or has flown back into its entry.
  if (InventoryManager* inventory = MainManager::Inventory(); inventory && !IsCore()) {
    inventory->KeepCounted(this, itemID_);
  }
  if (slots) slots->HighlightCompatible(this);
}

void Module::OnDrag(const PointerEventData& e) {
  if (returning_) return;  // on its way back: no longer the player's to move
  SlotManager* slots = MainManager::Slots();
  GameObject* hit = EventSystem::ObjectUnderPointer(e.position);
  const bool onSlot = hit && slots && hit->Tag() == slots->slotTag;
  if (targetSlot && targetSlot.Get() != hit) {
    targetSlot.Reset();
    snapToSlot = false;
  }
  // Checked once on entering a cell; a step that crosses straight from one cell into the next
  // checks the new one at once, so a quick move and release there still lands.
  if (onSlot && !targetSlot) {
    targetSlot = hit;
    Slot* slot = hit->GetComponent<Slot>();
    if (slot && slots->CheckPlaceability(slot, this, size)) {
      transform()->SetPosition(hit->transform()->Position());
      snapToSlot = true;
    }
  }
  if (!snapToSlot) transform()->SetPosition(Vector3(e.position, 0.0f));
}

namespace {
// Whether the topmost pointer target under position, other than the dropped module itself, is
// the upgrade drop zone (which takes the pointer only while its iris is open). The release has
// already made the module a target again, and it is drawn right under the finger.
bool OverUpgradeZone(const Module& module, const Vector2& position) {
  std::vector<GameObject*> hits;
  CanvasSystem::Get(*module.gameObject()->GetScene()).RaycastAll(position, hits);
  const Transform* own = module.transform();
  for (GameObject* hit : hits) {
    bool mine = false;
    for (const Transform* t = hit->transform(); t && !mine; t = t->Parent()) mine = t == own;
    if (!mine) return hit->Name().find("UpgradeMenu") != std::string::npos;
  }
  return false;
}
}  // namespace

void Module::OnEndDrag(const PointerEventData& e) {
  if (returning_) return;  // on its way back: no longer the player's to move
  SlotManager* slots = MainManager::Slots();
  ModuleSorter* sorter = Sorter();
  Slot* target = targetSlot ? targetSlot->GetComponent<Slot>() : nullptr;
  // Checked again at the drop: the grid may have changed since the pointer entered the cell.
  InventoryManager* inventory = MainManager::Inventory();
  if (target && snapToSlot && slots && slots->CheckPlaceability(target, this, size)) {
    if (inventory) inventory->StopCounting(this);
    SlotUtilities::SlotInsert(target, this, false, false);
    Audio::Play("garage_drop");
    lastSlot = target;
    if (sorter) sorter->SortInHeirarchy(this);
    SelectableOn();
  } else if (isInstalled && IsCore() && lastSlot && slots) {
    Slot* home = lastSlot.Get();
    SlotUtilities::SlotInsert(home, this, false, false);
    if (sorter) sorter->SortInHeirarchy(this);
    transform()->SetPosition(home->transform()->Position());
    snapToSlot = true;
    SelectableOn();
  } else if (OverUpgradeZone(*this, e.position) && UpgradeUtilities::CanUpgrade(*this)) {
    // Bought: the next level replaces this module (on the car or in the inventory), which is
    // gone at the end of the frame; its own item is no longer held.
    if (inventory) inventory->StopCounting(this);
    UpgradeUtilities::Upgrade(*this, ChangeCondition::buy);
  } else if (gameObject()->ActiveInHierarchy()) {
    returning_ = true;
    SelectableOff();                  // the release just made every module a target again
    StartSequence(ReturnSequence());  // still counted until it is back in its entry
  }
  EventManager::OnModulesUpdate.Raise();
  SaveManager::SaveData();
  if (!IsCore()) UpgradeUtilities::CloseIris();
}

Sequence Module::ReturnSequence() {
  InventoryManager* inventory = MainManager::Inventory();
  Ref<Transform> target = inventory ? inventory->GetReturnTransform(itemID_) : nullptr;
  co_await EndOfFrame();
  Vector3 end = target ? target->Position() : transform()->Position();
  end.z = 0.0f;
  SelectableOff();
  RemoveFromCar();
  Tweens::Scale(transform(), transform()->LocalScale() * kReturnScale, kReturnSeconds);
  Tweens::Move(transform(), end, kReturnSeconds).OnComplete([this, target] {
    if (Transform* t = target.Get(); t && t->gameObject()->Tag() == "Dummy") {
      gameObject()->GetScene()->Destroy(t->gameObject());
    }
    if (InventoryManager* inv = MainManager::Inventory()) {
      inv->StopCounting(this);
      inv->AddItem(itemID_, 1);
    }
    gameObject()->GetScene()->Destroy(gameObject());
  });
}

void Module::OnDestroy() {
  // Gone without landing anywhere (the scene closes, a flight cut short): counted no more.
  if (InventoryManager* inventory = MainManager::Inventory()) inventory->StopCounting(this);
}

void Module::Discard() {
  gameObject()->GetScene()->Destroy(gameObject());
}

Color Module::VisualColor() const {
  const Image* img = imgVisual.Get();
  return img ? img->color : visualColor_;
}

void Module::SetVisualColor(const Color& color) {
  if (Image* img = imgVisual.Get()) img->color = color;
  visualColor_ = color;
}

void Module::ColorDisconnected(const Color& color) {
  if (!SameColor(VisualColor(), color)) SetVisualColor(color);
}

void Module::ColorRevert() {
  if (!SameColor(VisualColor(), Color::White())) SetVisualColor(Color::White());
}

}  // namespace scrap
