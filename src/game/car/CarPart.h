// One module object on the car: what it weighs, how much it takes, and what it adds to the drive.
#pragma once

#include "platform/Engine.h"

namespace scrap {

class CarController;
class Slot;

/// What kind of module a part is; the numbers are the content values.
enum class PartType : int32_t {
  Middle = 0,
  Wheel = 1,
  Engine = 2,
  Core = 3,
  Weapon = 4,
  Utility = 5
};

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
  Ref<CarController> carController;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void Start() override;

  /// Back to full hit points.
  void ResetPart() { hitPoints = integrity; }
};

}  // namespace scrap
