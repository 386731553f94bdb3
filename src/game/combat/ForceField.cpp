#include "game/combat/ForceField.h"

namespace scrap {

void ForceField::PlayImpactEffect(const Vector3&) {}

}  // namespace scrap
