#include "game/garage/Module.h"

#include "game/car/CarBuilder.h"
#include "game/core/MainManager.h"
#include "game/garage/Slot.h"
#include "game/garage/SlotManager.h"
#include "game/garage/SlotUtilities.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(Module);

bool SameColor(const Color& a, const Color& b) {
  float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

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
  manager->CheckPlaceability(slot, this, size);  // gathers the cells; the answer is not used
  SlotUtilities::SlotInsert(slot, this, true, false);
  lastSlot = slot;
  if (IsCore() && objectInScene) manager->spawnedCoreObject = objectInScene->transform();
  transform()->SetPosition(slot->transform()->Position());
}

void Module::ReturnToInventory() {
  // The inventory takes its item back here once it exists in the scene.
  MainManager* main = MainManager::Instance();
  if (CarBuilder* builder = main ? main->carBuilder.Get() : nullptr) builder->RemoveModule(this);
  gameObject()->GetScene()->Destroy(gameObject());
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
