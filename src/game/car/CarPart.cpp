#include "game/car/CarPart.h"

#include "game/car/CarController.h"
#include "game/core/MainManager.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(CarPart);

void CarPart::Load(ContentReader& r) {
  r.ReadEnum("partType", partType, {"Middle", "Wheel", "Engine", "Core", "Weapon", "Utility"});
  r.Read("integrity", integrity);
  r.Read("mass", mass);
  r.Read("enginePower", enginePower);
  r.Read("engineTechLevel", engineTechLevel);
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

}  // namespace scrap
