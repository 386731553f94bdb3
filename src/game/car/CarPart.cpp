#include "game/car/CarPart.h"

#include "game/car/CameraManager.h"
#include "game/car/CarController.h"
#include "game/car/Spring.h"
#include "game/combat/AbilityManager.h"
#include "game/core/MainManager.h"
#include "game/garage/Module.h"
#include "game/garage/Slot.h"
#include "game/garage/SlotManager.h"
#include "platform/Audio.h"
#include "platform/Physics.h"
#include "platform/Pool.h"
#include "platform/Render.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(CarPart);

namespace {
constexpr float kDestroyShakeIntensity = 3.0f;
constexpr float kDestroyShakeDuration = 0.3f;
constexpr int kSlotsPerRow = 10;
constexpr float kDebrisMass = 0.1f;
constexpr float kDebrisForce = 1.0f;
constexpr float kDebrisRadius = 5.0f;
constexpr float kDebrisUpwards = 3.0f;
constexpr int kDebrisSpin = 300;

CarPart* PartOf(const Module* module) {
  if (!module) return nullptr;
  GameObject* object = module->objectInScene.Get();
  return object ? object->GetComponent<CarPart>() : nullptr;
}

Slot* SlotByNumber(int n) {
  SlotManager* slots = MainManager::Find(&MainManager::slotManager);
  return slots ? slots->GetSlotByNumber(n) : nullptr;
}

void SetLayerRecursively(GameObject* go, int layer) {
  go->SetLayer(layer);
  for (Transform* c : go->transform()->Children()) SetLayerRecursively(c->gameObject(), layer);
}
}  // namespace

void CarPart::Load(ContentReader& r) {
  r.ReadEnum("partType", partType, {"Middle", "Wheel", "Engine", "Core", "Weapon", "Utility"});
  r.Read("integrity", integrity);
  r.Read("mass", mass);
  r.Read("enginePower", enginePower);
  r.Read("engineTechLevel", engineTechLevel);
  r.Read("debrisOnDestruction", debrisOnDestruction);
  r.Read("partsToFly", partsToFly);
  r.Read("destructionEffectGO", destructionEffectGO);
  if (mass < 0) r.Fail("a part's mass cannot be negative");
}

// Hit points are full from the moment the part exists, so a part hit in its first frame counts.
void CarPart::Awake() {
  hitPoints = integrity;
}

void CarPart::Start() {
  if (MainManager* main = MainManager::Instance()) carController = main->carController;
  hitPoints = integrity;
}

// A part hit before its first frame (or in a scene without a registry) still finds its car.
CarController* CarPart::Car() {
  if (!carController) {
    if (MainManager* main = MainManager::Instance()) carController = main->carController;
  }
  if (!carController) carController = gameObject()->GetComponentInParent<CarController>();
  return carController.Get();
}

void CarPart::GetHit(float damage) {
  // A destroyed part stays destroyed: a late blow must not replay its effects or, for the
  // cabin core, blow the car up again.
  if (IsDestroyed()) return;
  if (damage > 0.0f) Audio::Play("impact");
  hitPoints -= damage;
  if (hitPoints > 0.0f) return;
  DestroyPart();
  if (CarController* car = Car()) {
    car->UpdateParts(false);
    car->RecalculateWeight();
    car->UpdateEnginePower();
  }
}

void CarPart::DestroyPart() {
  // Already gone, or being destroyed further up this chain (a side module anchored on its own
  // slot would otherwise take itself along forever).
  if (IsDestroyed() || destroying_) return;
  destroying_ = true;
  Audio::Play("part_break");
  Haptics::Pulse(0.6f, 80);
  const Vector3 position = transform()->Position();
  if (const Template* fx = destructionEffectGO.Get())
    Pool::Spawn(*fx, position, Quaternion(1, 0, 0, 0));

  CarController* car = Car();
  switch (partType) {
    case PartType::Middle: {
      if (ParticleSystem* fx = car ? car->bodyBlockDeadFX.Get() : nullptr) {
        fx->SetShapeMeshRenderer(gameObject()->GetComponentInChildren<MeshRenderer>(true));
        // Restarted for every block, so each one bursts even while the last burst plays out.
        fx->Stop(true, false);
        fx->Play();
      }
      if (Slot* s = slot.Get()) {
        if (CarPart* side = PartOf(s->sideModuleInserted.Get()); side && side != this)
          side->DestroyPart();
      }
      if (CarPart* doubled = TryGetDoubled(-1)) doubled->DestroyPart();
      if (CarPart* upper = GetUpperPart()) upper->DestroyPart();
      gameObject()->SetActive(false);
      break;
    }
    case PartType::Wheel:
      gameObject()->SetActive(false);
      if (car) car->UpdateWheels();
      break;
    case PartType::Core:
      gameObject()->SetActive(false);
      if (car) car->StartBlowUp();
      break;
    case PartType::Weapon:
      if (AbilityManager* abilities = MainManager::Find(&MainManager::abilityManager))
        abilities->WeaponDestroyed(*this);
      gameObject()->SetActive(false);
      break;
    case PartType::Utility:
      if (AbilityManager* abilities = MainManager::Find(&MainManager::abilityManager))
        abilities->UtilityDestroyed(*this);
      gameObject()->SetActive(false);
      break;
    case PartType::Engine:
      gameObject()->SetActive(false);
      break;
  }
  CameraShaker::Shake(kDestroyShakeIntensity, kDestroyShakeDuration);
  if (debrisOnDestruction) DebrisFly();
  destroying_ = false;
}

CarPart* CarPart::TryGetDoubled(int indexOffset) const {
  const Slot* own = slot.Get();
  if (!own) return nullptr;
  const Slot* s = SlotByNumber(own->Number() - indexOffset);
  const Module* side = s ? s->sideModuleInserted.Get() : nullptr;
  return side && side->doubleSlotted ? PartOf(side) : nullptr;
}

CarPart* CarPart::GetUpperPart() const {
  const Slot* own = slot.Get();
  if (!own) return nullptr;
  const Slot* s = SlotByNumber(own->Number() + kSlotsPerRow);
  const Module* m = s ? s->moduleInserted.Get() : nullptr;
  if (!m || m->mountType == MountType::Middle || m->mountType == MountType::Core) return nullptr;
  return PartOf(m);
}

void CarPart::DebrisFly() {
  const int debrisLayer = Layers::NameToLayer("Debris");
  const Vector3 origin = transform()->Position();
  const Vector3 right = transform()->Right();
  for (const Ref<GameObject>& ref : partsToFly) {
    GameObject* piece = ref.Get();
    if (!piece) continue;
    const Template* source = piece->SourceTemplate();
    if (!source) {
      Log::Warning("car part \"" + gameObject()->Name() + "\": debris piece \"" + piece->Name() +
                   "\" has no template of its own to copy");
      continue;
    }
    Transform* pt = piece->transform();
    GameObject* copy = Pool::Spawn(*source, pt->Position(), pt->Rotation());
    if (!copy) continue;
    // The copy is a root: it takes the piece's size on the car, and leaves the car behind.
    copy->transform()->SetLocalScale(pt->LossyScale());
    if (debrisLayer >= 0) SetLayerRecursively(copy, debrisLayer);
    std::vector<Spring*> springs;
    copy->GetComponentsInChildren<Spring>(springs, true);
    for (Spring* s : springs) s->SetEnabled(false);
    // Continuous-rotation effects join here once the weapons that spin exist.
    if (Collider* c = copy->GetComponent<Collider>()) c->SetEnabled(true);
    Rigidbody* rb = copy->GetComponent<Rigidbody>();
    if (!rb) {
      rb = copy->AddComponent<Rigidbody>();
      rb->SetMass(kDebrisMass);
      rb->SetInterpolation(RigidbodyInterpolation::Interpolate);
    }
    // A reused copy must not keep the motion of its last flight.
    rb->SetVelocity(Vector3(0));
    rb->SetAngularVelocity(Vector3(0));
    rb->AddExplosionForce(kDebrisForce, origin + right * Random::Range(-1.0f, 1.0f), kDebrisRadius,
                          kDebrisUpwards, ForceMode::Impulse);
    rb->AddTorque(Vector3(static_cast<float>(Random::Range(-kDebrisSpin, kDebrisSpin)),
                          static_cast<float>(Random::Range(-kDebrisSpin, kDebrisSpin)),
                          static_cast<float>(Random::Range(-kDebrisSpin, kDebrisSpin))),
                  ForceMode::VelocityChange);
    Pool::Despawn(copy, kDebrisLifetime);
  }
}

}  // namespace scrap
