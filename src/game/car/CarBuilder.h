// Car assembly: the physical object of every module installed on the garage grid, placed on the
// car at its grid cell, and the car's physics kept in step with what is installed.
#pragma once

#include "platform/Engine.h"
#include "platform/Physics.h"

namespace scrap {

class CarController;
class Module;
class Slot;

/// Registers itself as MainManager's carBuilder at creation.
class CarBuilder : public Component {
 public:
  /// Distance between neighbouring grid cells on the car, in module-holder units.
  float slotStep = 0.5f;
  /// The car's module holder, copied at creation.
  Ref<Transform> moduleHolder;

  void Load(ContentReader& reader) override;
  void Awake() override;

  /// Builds (or, for an installed module, moves) the module's object to the slot's cell and
  /// returns it. initial: the saved loadout is being restored, so no push.
  GameObject* PlaceModule(Module* module, Slot* slot, bool initial);
  /// Takes the module's object off the car; the car's lists follow one physics step later.
  void RemoveModule(Module* module);
  /// A push of 0.5 on the body at newGO, down when positive, up otherwise.
  void AddForceToCar(bool positive, GameObject* newGO);

 private:
  CarController* Car();
  Sequence RefreshAfterRemoval();
  Sequence Reanchor(Ref<FixedJoint> joint);
};

}  // namespace scrap
