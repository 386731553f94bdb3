/*
 * Turns one contact with a car part into a camera shake, damage to that part and an impulse on the
 * car's body, which is looked up in the registry before the touched collider.
 */
#include "game/enemies/CarContact.h"

#include "game/car/CameraManager.h"
#include "game/car/CarController.h"
#include "game/car/CarPart.h"
#include "game/core/MainManager.h"

namespace scrap::car_contact {

namespace {
constexpr float kShakeIntensity = 5.0f;
constexpr float kShakeDuration = 0.3f;
constexpr float kPushDown = -0.25f;
constexpr float kPush = 150.0f;
}  // namespace

Rigidbody* CarBody(const Collider& other) {
  if (CarController* car = MainManager::Find(&MainManager::carController)) {
    if (Rigidbody* rb = car->mainRB.Get()) return rb;
  }
  return other.AttachedRigidbody();
}

void HitCar(Collider& part, float damage) {
  CameraShaker::Shake(kShakeIntensity, kShakeDuration);
  if (CarPart* p = part.gameObject()->GetComponentInParent<CarPart>()) p->GetHit(damage);
  if (Rigidbody* body = CarBody(part)) {
    // Works out as 150 backward and 37.5 downward (0.25 × 150), whatever the damage or the car's
    // speed.
    const Vector3 push = (math::Up * kPushDown - math::Forward) * kPush;
    body->AddForceAtPosition(push, part.transform()->Position(), ForceMode::Impulse);
  }
}

}  // namespace scrap::car_contact
