/*
 * Passes a wheel's new collisions to the car's ZombieCollision when the other object is on the
 * ZombieRagdoll layer; other contacts are dropped, as are all while no car is registered.
 */
#include "game/car/WheelCollisionRepeater.h"

#include "game/car/CarController.h"
#include "game/core/MainManager.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(WheelCollisionRepeater);

void WheelCollisionRepeater::Awake() {
  zombieLayer_ = Layers::NameToLayer("ZombieRagdoll");
}

void WheelCollisionRepeater::OnCollisionEnter(const Collision& collision) {
  GameObject* other = collision.gameObject();
  if (!other || other->Layer() != zombieLayer_) return;
  if (CarController* car = MainManager::Find(&MainManager::carController)) {
    car->ZombieCollision(collision);
  }
}

}  // namespace scrap
