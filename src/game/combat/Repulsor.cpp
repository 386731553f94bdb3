/*
 * Registers the hover module and loads its height from content.
 */
#include "game/combat/Repulsor.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(Repulsor);

void Repulsor::Load(ContentReader& r) {
  r.Read("hoverHeight", hoverHeight);
}

}  // namespace scrap
