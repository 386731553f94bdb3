#include "game/combat/UtilitySystem.h"

namespace scrap {

void UtilitySystem::Activate(float) {}
void UtilitySystem::StopAbility() {}

}  // namespace scrap
