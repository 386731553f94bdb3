/*
 * Keeps the car's physical objects matching the modules on the garage grid. PlaceModule turns a
 * slot into a position under moduleHolder, moves or instantiates the object there, then has the
 * CarController rebuild its lists and weight. RemoveModule destroys the object and leaves that
 * refresh to a sequence one physics step later. The parts list must be rebuilt before engine power
 * and weight, because both are summed from it.
 */
#include "game/car/CarBuilder.h"

#include "game/car/CarController.h"
#include "game/car/CarPart.h"
#include "game/combat/UtilitySystem.h"
#include "game/core/MainManager.h"
#include "game/garage/GridHelper.h"
#include "game/garage/Module.h"
#include "game/garage/Slot.h"
#include "platform/Physics.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(CarBuilder);

namespace {
constexpr float kPlacePush = 0.5f;
}

void CarBuilder::Load(ContentReader& r) {
  r.Read("slotStep", slotStep);
}

void CarBuilder::Awake() {
  if (MainManager* main = MainManager::Instance()) main->carBuilder = this;
  // The holder may still be unset on the car at this point, so PlaceModule tries the copy again.
  if (CarController* car = Car()) moduleHolder = car->moduleHolder;
}

CarController* CarBuilder::Car() {
  if (auto* own = gameObject()->GetComponent<CarController>()) return own;
  return MainManager::Find(&MainManager::carController);
}

GameObject* CarBuilder::PlaceModule(Module* module, Slot* slot, bool initial) {
  CarController* car = Car();
  if (!module || !slot) return nullptr;
  if (!moduleHolder && car) moduleHolder = car->moduleHolder;
  Transform* holder = moduleHolder.Get();
  if (!holder) return module->objectInScene.Get();

  Vector2 cell(0);
  if (GridHelper* grid = GridHelper::Instance()) cell = grid->GetGridCoords(*slot);
  // Grid columns run along the holder's z and rows along its y: cell (2, 1) with slotStep 0.5
  // lands at (0, 0.5, 1).
  const Vector3 target = holder->TransformPoint(Vector3(0, cell.y * slotStep, cell.x * slotStep));
  const Quaternion rotation = holder->Rotation();

  GameObject* object = module->objectInScene.Get();
  // Separates an already built object from a new one. This method does not write
  // module->objectInScene, so the next placement moves the object only if that has been set by
  // then.
  const bool moved = object != nullptr;
  if (moved) {
    object->transform()->SetPositionAndRotation(target, rotation);
  } else {
    const Template* t = module->prefabToSpawn.Get();
    if (!t) {
      Log::Error("car assembly: module \"" + module->gameObject()->Name() +
                 "\" has no object to build");
      return nullptr;
    }
    object = t->Instantiate(*gameObject()->GetScene(), target, rotation, holder);
    if (!object) return nullptr;
  }

  CarPart* part = object->GetComponent<CarPart>();
  if (part) part->slot = slot;
  if (car) {
    car->UpdateParts(false);
    if (part && part->partType == PartType::Engine) car->UpdateEnginePower();
    if (module->mountType == MountType::Wheel) {
      if (auto* joint = object->GetComponent<FixedJoint>()) {
        if (moved) {
          // Switching the automatic anchor off and on re-measures it at the new place. The
          // physics world takes the moved pose at its next step, so the joint lets go for that
          // one step and is measured again after it.
          joint->SetAutoConfigureConnectedAnchor(false);
          joint->SetAutoConfigureConnectedAnchor(true);
          joint->SetEnabled(false);
          if (gameObject()->ActiveInHierarchy()) {
            StartSequence(Reanchor(joint));
          } else {
            // The sequence is started only on an active object, so here the joint must come back
            // on at once or it would stay off.
            joint->SetEnabled(true);
          }
        } else {
          joint->SetConnectedBody(car->mainRB.Get());
        }
      }
      // A moved wheel is still the same object in the car's list, so only a new one needs the
      // rebuild.
      if (!moved) car->UpdateWheels();
    }
    if (module->hoverWheel) car->UpdateWheels();
    car->RecalculateWeight();
  }
  if (initial) return object;
  if (!moved) {
    if (UtilitySystem* utility = object->GetComponent<UtilitySystem>()) utility->TestRun();
  }
  AddForceToCar(true, object);
  return object;
}

void CarBuilder::AddForceToCar(bool positive, GameObject* newGO) {
  CarController* car = Car();
  Rigidbody* rb = car ? car->mainRB.Get() : nullptr;
  if (!rb || !newGO) return;
  const Vector3 push(0, positive ? -kPlacePush : kPlacePush, 0);
  rb->AddForceAtPosition(push, newGO->transform()->Position(), ForceMode::VelocityChange);
}

void CarBuilder::RemoveModule(Module* module) {
  if (!module) return;
  if (GameObject* object = module->objectInScene.Get()) {
    // The push needs the object's position, so it comes before the destruction.
    AddForceToCar(false, object);
    gameObject()->GetScene()->Destroy(object);
  }
  module->objectInScene.Reset();
  if (gameObject()->ActiveInHierarchy()) StartSequence(RefreshAfterRemoval());
}

Sequence CarBuilder::Reanchor(Ref<FixedJoint> joint) {
  co_await NextPhysicsStep();
  // The joint may be gone after the wait, so it is looked up again through the Ref.
  if (FixedJoint* j = joint.Get()) j->SetEnabled(true);
}

Sequence CarBuilder::RefreshAfterRemoval() {
  co_await NextPhysicsStep();
  if (CarController* car = Car()) {
    car->UpdateParts(false);
    car->UpdateWheels();
    car->UpdateEnginePower();
    car->RecalculateWeight();
  }
}

}  // namespace scrap
