#include "game/track/TrackCart.h"

#include "game/track/ProceduralSpline.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(TrackCart);

void TrackCart::Load(ContentReader& r) {
  r.Read("speed", speed);
  r.Read("heightAboveRoad", heightAboveRoad);
  r.Read("track", track);
}

void TrackCart::Update() {
  Transform* t = transform();
  Vector3 p = t->Position();
  p.z += speed * Time::DeltaTime();
  // The road under the cart is the current segment, or the one behind it just after a new
  // segment was laid.
  if (const ProceduralSpline* generator = track.Get()) {
    for (const Ref<SplineComputer>& ref : {generator->currentSpline, generator->lastSpline}) {
      const SplineComputer* s = ref.Get();
      if (!s || s->PointCount() < 2 || p.z < s->GetPointPosition(0).z) continue;
      p.y = s->Project(p).position.y + heightAboveRoad;
      break;
    }
  }
  t->SetPosition(p);
}

}  // namespace scrap
