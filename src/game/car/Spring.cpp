#include "game/car/Spring.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(Spring);

void Spring::Load(ContentReader& r) {
  r.Read("wheel", wheel);
  r.Read("wheelBase", wheelBase);
}

void Spring::Start() {
  // A wheel template cannot name the car body, so an empty wheelBase means the body the wheel
  // hangs from.
  if (!wheelBase && wheel) {
    if (Transform* up = wheel->transform()->Parent())
      wheelBase = up->gameObject()->GetComponentInParent<Rigidbody>();
  }
  Rigidbody* a = wheel.Get();
  Rigidbody* b = wheelBase.Get();
  if (a && b)
    baseSpringDistance = glm::distance(a->transform()->Position(), b->transform()->Position());
}

void Spring::FixedUpdate() {
  Rigidbody* a = wheel.Get();
  Rigidbody* b = wheelBase.Get();
  // A spring measured at zero length has nothing to scale against.
  if (!a || !b || baseSpringDistance <= 0.0f) return;
  float d = glm::distance(a->transform()->Position(), b->transform()->Position());
  newVector = Vector3(1, d / baseSpringDistance, 1);
  transform()->SetLocalScale(newVector);
}

}  // namespace scrap
