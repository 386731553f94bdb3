/*
 * Reads a grid cell's placement mask, position and neighbour links from content, and fetches its
 * image.
 */
#include "game/garage/Slot.h"

#include "game/garage/Module.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(Slot);

void Slot::Load(ContentReader& r) {
  // Starts from the current bits and is copied back only when the read succeeds.
  MountMask mask{typesPlaceable};
  if (r.Read("typesPlaceable", mask)) typesPlaceable = mask.bits;
  r.Read("GridPosition", GridPosition);
  r.Read("neighbor_UP", neighbor_UP);
  r.Read("neighbor_RIGHT", neighbor_RIGHT);
  r.Read("neighbor_LEFT", neighbor_LEFT);
  r.Read("neighbor_DOWN", neighbor_DOWN);
}

void Slot::Awake() {
  img = gameObject()->GetComponent<Image>();
}

}  // namespace scrap
