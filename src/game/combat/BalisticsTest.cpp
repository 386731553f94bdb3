/*
 * A key press launches a copy of the template at a velocity solved so that it meets the target
 * after the set flight time.
 */
#include "game/combat/BalisticsTest.h"

#include "platform/Physics.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(BalisticsTest);

void BalisticsTest::Load(ContentReader& r) {
  r.Require("projectile", projectile);
  r.Require("target", target);
  r.Read("time", time);
  if (time <= 0.0f) r.Fail("time must be positive");
}

void BalisticsTest::Update() {
  if (!Input::GetKeyDown(Key::T)) return;
  const Template* t = projectile.Get();
  Transform* aim = target.Get();
  if (!t || !aim) return;
  const Vector3 origin = transform()->Position();
  GameObject* shot = t->Instantiate(*gameObject()->GetScene(), origin, Quaternion(1, 0, 0, 0));
  const Vector3 v = CalculateTrajectoryVelocity(origin, aim->Position(), time);
  if (Rigidbody* rb = shot ? shot->GetComponent<Rigidbody>() : nullptr) rb->SetVelocity(v);
  Log::Info("ballistics test: launch velocity (" + std::to_string(v.x) + ", " +
            std::to_string(v.y) + ", " + std::to_string(v.z) + ")");
}

Vector3 BalisticsTest::CalculateTrajectoryVelocity(const Vector3& origin, const Vector3& target,
                                                   float t) {
  // Solves distance = v * t + 0.5 * g * t * t for v on the vertical axis, with g signed and so
  // negative for a downward pull. For a target at the same height, g = -10 and t = 5 give (0 +
  // 125) / 5 = 25 upward.
  const float g = Physics::Gravity().y;
  return {(target.x - origin.x) / t, (target.y - origin.y - 0.5f * g * t * t) / t,
          (target.z - origin.z) / t};
}

}  // namespace scrap
