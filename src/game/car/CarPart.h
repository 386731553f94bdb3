// One module object on the car: what it weighs, how much it takes, what it adds to the drive,
// and how it breaks off when its hit points run out.
#pragma once

#include <vector>

#include "game/core/GameTypes.h"
#include "platform/Engine.h"

namespace scrap {

class CarController;
class Slot;

/// On every module object under the car's module holder.
class CarPart : public Component {
 public:
  PartType partType = PartType::Middle;
  /// Full hit points; 0 or less makes the part indestructible.
  float integrity = 0.0f;
  /// Counted into the car's mass.
  float mass = 1.0f;
  /// The garage slot holding this module, set by car assembly.
  Ref<Slot> slot;
  float hitPoints = 0.0f;
  int enginePower = 0;
  int engineTechLevel = 0;
  /// Throw copies of partsToFly when destroyed.
  bool debrisOnDestruction = false;
  /// Pieces of this part copied and thrown as debris. Each must be built from its own
  /// template (a "template" child), since a copy is spawned from that template.
  std::vector<Ref<GameObject>> partsToFly;
  /// Pooled effect spawned where the part is destroyed.
  TemplateRef destructionEffectGO;
  Ref<CarController> carController;

  /// Debris copies go back to the pool this long after the destruction.
  static constexpr float kDebrisLifetime = 5.0f;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void Start() override;

  /// Back to full hit points.
  void ResetPart() { hitPoints = integrity; }

  /// Takes damage; at 0 or below the part is destroyed and the car's part lists, weight and
  /// engine power follow. A part already destroyed ignores further hits.
  void GetHit(float damage);
  /// Removes the part with its effect and camera shake, taking along the modules that rest on
  /// a body block; a lost cabin core blows the car up.
  void DestroyPart();
  /// True once destroyed (its object is deactivated) until the car is reset.
  bool IsDestroyed() const { return !gameObject()->ActiveSelf(); }
  /// The double-slotted side module of the slot numbered (own number − indexOffset).
  CarPart* TryGetDoubled(int indexOffset) const;
  /// The top, front or rear piece in the slot one row up.
  CarPart* GetUpperPart() const;
  /// Spawns a flying copy of every piece in partsToFly.
  void DebrisFly();

 private:
  CarController* Car();
  bool destroying_ = false;
};

}  // namespace scrap
