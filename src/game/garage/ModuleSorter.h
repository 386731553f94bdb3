// The parent of every module UI object in the garage: two drawing layers, wheels below the rest.
#pragma once

#include "platform/Engine.h"

namespace scrap {

class Module;

/// Wheels draw in middleParent, every other module in frontParent (drawn after it); a module
/// being dragged sits directly under the sorter as its last child, above all placed modules.
class ModuleSorter : public Component {
 public:
  Ref<Transform> middleParent;
  Ref<Transform> frontParent;

  void Load(ContentReader& reader) override;

  /// Re-parents module directly under the sorter as its last child, keeping its world position.
  void ShowInFront(Module* module);
  /// Re-parents module under its drawing layer, keeping its world position.
  void SortInHeirarchy(Module* module);
  /// The layer SortInHeirarchy would choose (the sorter itself when that layer is missing).
  Transform* GetModuleParent(const Module* module) const;
};

}  // namespace scrap
