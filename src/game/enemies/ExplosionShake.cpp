/*
 * Asks the camera shaker for one shake, with strength and length from content, whenever the
 * component is enabled.
 */
#include "game/enemies/ExplosionShake.h"

#include "game/car/CameraManager.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(ExplosionShake);

void ExplosionShake::Load(ContentReader& r) {
  r.Read("intensity", intensity);
  r.Read("duration", duration);
}

void ExplosionShake::OnEnable() {
  CameraShaker::Shake(intensity, duration);
}

}  // namespace scrap
