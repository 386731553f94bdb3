#include "game/enemies/Zombie.h"

namespace scrap {

void Zombie::AdditionalHit(float, bool, const Vector3&) {}
void Zombie::WeaponsDamage(Projectile&) {}
bool Zombie::ForceFieldImpact(const Vector3&) {
  return false;
}
Transform* Zombie::GetLimb(int) {
  return nullptr;
}
void Zombie::AttachedRigidbodyRemove(Rigidbody*) {}
void Zombie::ApplyMult(float, float) {}
Transform* Zombie::TargetPoint() {
  return transform();
}

}  // namespace scrap
