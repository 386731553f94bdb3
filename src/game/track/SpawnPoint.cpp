/*
 * Releases a stage's objects when a collider tagged as an activator enters the trigger. Fire takes
 * each object from the pool, optionally drops it to the ground and scales its health and damage,
 * then switches this object off. Switching it on again clears the fired flag, so a reused point
 * can fire again.
 */
#include "game/track/SpawnPoint.h"

#include "game/enemies/EnemyInterfaces.h"
#include "platform/Physics.h"
#include "platform/Pool.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(SpawnPoint);

namespace {
constexpr const char* kActivatorTag = "SpawnActivator";
constexpr float kRayStartAbove = 5.0f;
constexpr float kRayLength = 15.0f;
}  // namespace

void SpawnPoint::Load(ContentReader& r) {
  r.Read("prefabToSpawn", prefabToSpawn);
  r.Read("numberToSpawn", numberToSpawn);
  r.Read("alignToGround", alignToGround);
  r.Read("alignRotation", alignRotation);
  r.Read("textColor", textColor);
  r.Read("alignLayer", alignLayer);
  r.Read("overrideStats", overrideStats);
  r.Read("damageMult", damageMult);
  r.Read("healthMult", healthMult);
}

void SpawnPoint::OnEnable() {
  fired = false;
}

void SpawnPoint::OnTriggerEnter(Collider& other) {
  if (!other.gameObject()->CompareTag(kActivatorTag)) return;
  Fire();
}

void SpawnPoint::Fire() {
  Vector3 position = transform()->Position();
  Quaternion rotation = math::LookRotation({0, 0, -1});  // facing the oncoming car
  const Template* source = prefabToSpawn.Get();
  // Without a prefab nothing spawns, yet the point still counts as fired and goes inactive.
  for (int i = 0; i < numberToSpawn && source; ++i) {
    if (alignToGround) {
      RaycastHit hit;
      Vector3 origin = transform()->Position() + Vector3(0, kRayStartAbove, 0);
      // The ray starts 5 above the point and is 15 long, so it finds ground down to 10 below. On a
      // miss, position and rotation keep their earlier values.
      if (Physics::Raycast(origin, {0, -1, 0}, hit, kRayLength, alignLayer)) {
        position = hit.point;
        if (alignRotation) {
          rotation = math::FromToRotation(transform()->Up(), hit.normal) * source->RootRotation();
        }
      }
    }
    GameObject* spawned = Pool::Spawn(*source, position, rotation);
    if (spawned && overrideStats) {
      if (auto* modifiable = spawned->GetComponent<IModifiable>()) {
        modifiable->ApplyMult(healthMult, damageMult);
      }
    }
  }
  fired = true;
  gameObject()->SetActive(false);
}

}  // namespace scrap
