/*
 * Moves a module's transform between the sorter itself, where a dragged module draws on top, and
 * the layer its mount type selects once it lands.
 */
#include "game/garage/ModuleSorter.h"

#include "game/garage/Module.h"
#include "game/garage/Slot.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(ModuleSorter);

void ModuleSorter::Load(ContentReader& r) {
  r.Read("middleParent", middleParent);
  r.Read("frontParent", frontParent);
}

void ModuleSorter::ShowInFront(Module* module) {
  if (!module) return;
  Transform* t = module->transform();
  t->SetParent(transform(), true);
  t->SetAsLastSibling();
}

void ModuleSorter::SortInHeirarchy(Module* module) {
  if (!module) return;
  Transform* parent = GetModuleParent(module);
  // Skipped when the module already sits in its layer, so sorting it again leaves the sibling
  // order alone.
  if (module->transform()->Parent() != parent) module->transform()->SetParent(parent, true);
}

Transform* ModuleSorter::GetModuleParent(const Module* module) const {
  Transform* layer =
      module && module->mountType == MountType::Wheel ? middleParent.Get() : frontParent.Get();
  return layer ? layer : transform();
}

}  // namespace scrap
