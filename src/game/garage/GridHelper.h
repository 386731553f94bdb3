// Grid coordinates of the garage slots from their place among the grid's cells.
#pragma once

#include "platform/Engine.h"

namespace scrap {

class Slot;

/// On the grid-layout object; one per scene, reached through Instance().
class GridHelper : public Component {
 public:
  int columns = 10;
  int rows = 7;

  static GridHelper* Instance() { return Scene::CurrentSingleton<GridHelper>(); }
  void Load(ContentReader& reader) override;
  void Awake() override;
  void OnDestroy() override;

  /// (n mod columns, (n div columns) mod rows) for the slot's sibling index n.
  Vector2 GetGridCoords(const Slot& slot) const;
};

}  // namespace scrap
