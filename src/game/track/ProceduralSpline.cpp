#include "game/track/ProceduralSpline.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/Pool.h"
#include "platform/Text.h"
#include "platform/UI.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(ProceduralSpline);

namespace {
// The next segment is laid once the marker has passed this share of the current one.
constexpr double kLayAheadPercent = 0.5;
}  // namespace

void ProceduralSpline::Load(ContentReader& r) {
  r.Read("numberOfPoints", numberOfPoints);
  r.Read("pointZIntervalVariation", pointZIntervalVariation);
  r.Read("pointYVariation", pointYVariation);
  r.Read("segmentPrefab", segmentPrefab);
  r.Read("cart", cart);
  r.Read("currentSpline", currentSpline);
  r.Read("slider", slider);
  r.Read("heightText", heightText);
  // A segment of fewer than two points, or one that does not move forward, would never be
  // passed halfway and the road would end.
  if (numberOfPoints < 2) r.Fail("numberOfPoints must be at least 2");
  if (!(pointZIntervalVariation.x > 0 && pointZIntervalVariation.x <= pointZIntervalVariation.y))
    r.Fail("pointZIntervalVariation needs 0 < x <= y");
  if (!(pointYVariation >= 0)) r.Fail("pointYVariation must not be negative");
}

std::string ProceduralSpline::HillText(float height) {
  return "Track hills: " + std::to_string(std::lround(height));
}

// The dump's "track": what the development scene is checked by.
void ProceduralSpline::Awake() {
  Ref<ProceduralSpline> self(this);
  dumpHook_ = ScriptHooks::AddDump("track", [self]() -> nlohmann::json {
    if (!self) return nullptr;
    const TextLabel* label = self->heightText.Get();
    const Transform* marker = self->cart.Get();
    const SplineComputer* current = self->currentSpline.Get();
    nlohmann::json out = {{"hills", self->pointYVariation},
                          {"text", label ? label->Text() : ""},
                          {"laid", self->laid_},
                          {"cartZ", marker ? marker->Position().z : 0.0f}};
    if (current) {
      const Vector3 a = current->GetPointPosition(0);
      const Vector3 b = current->GetPointPosition(current->PointCount() - 1);
      out["current"] = {{"from", {a.x, a.y, a.z}}, {"to", {b.x, b.y, b.z}}};
    }
    return out;
  });
}

void ProceduralSpline::OnDestroy() {
  if (dumpHook_) ScriptHooks::Remove(dumpHook_);
  dumpHook_ = 0;
}

void ProceduralSpline::Update() {
  if (const Slider* s = slider.Get()) {
    pointYVariation = s->Value();
    if (TextLabel* label = heightText.Get()) label->SetText(HillText(pointYVariation));
  }
  const SplineComputer* current = currentSpline.Get();
  const Transform* marker = cart.Get();
  if (!current || !marker || current->PointCount() < 2) return;
  const float d = marker->Position().z - current->GetPointPosition(0).z;
  if (d > 0 && current->Travel(0.0, d) > kLayAheadPercent) LayNextSegment();
}

std::vector<SplinePoint> ProceduralSpline::GetNewPoints() const {
  std::vector<SplinePoint> points;
  const SplineComputer* current = currentSpline.Get();
  if (!current) return points;
  const SplinePoint start = current->GetPoint(current->PointCount() - 1, Space::World);
  // Hills stay symmetric whichever way round a slider hands the height over.
  const float hill = std::fabs(pointYVariation);
  for (int i = 0; i < numberOfPoints; ++i) {
    SplinePoint p = start;
    if (i > 0) {
      const Vector3 prev = points.back().position;
      if (i == 1 || i == numberOfPoints - 1) {
        // Flat into and out of every joint, so segments meet without a kink in height.
        p.position = {0, prev.y,
                      prev.z + Random::Range(pointZIntervalVariation.x, pointZIntervalVariation.y)};
      } else {
        const float y = prev.y + Random::Range(-hill, hill);
        const float z =
            prev.z + Random::Range(pointZIntervalVariation.x, pointZIntervalVariation.y);
        p.position = {0, y, z};
      }
    }
    points.push_back(p);
  }
  return points;
}

void ProceduralSpline::LayNextSegment() {
  SplineComputer* current = currentSpline.Get();
  const Template* prefab = segmentPrefab.Get();
  if (!current || !prefab) return;
  const Vector3 at = current->GetPointPosition(current->PointCount() - 1);
  GameObject* segment = Pool::Spawn(*prefab, at, Quaternion(1, 0, 0, 0));
  SplineComputer* next = segment ? segment->GetComponentInChildren<SplineComputer>(true) : nullptr;
  if (!next) {
    Log::Error("ProceduralSpline: segment \"" + prefab->Path() + "\" carries no track spline");
    if (segment) Pool::Despawn(segment);
    segmentPrefab.target = nullptr;  // say it once, not every frame
    return;
  }
  nextSpline = next;
  next->SetPoints(GetNewPoints(), Space::World);
  next->gameObject()->SetActive(true);
  next->RebuildImmediate();
  if (SplineComputer* behind = lastSpline.Get()) {
    GameObject* old = behind->gameObject();
    // The hand-placed first segment is not the pool's: it simply goes.
    if (Pool::IsSpawned(old)) {
      Pool::Despawn(old);
    } else {
      old->GetScene()->Destroy(old);
    }
  }
  lastSpline = currentSpline;
  currentSpline = nextSpline;
  ++laid_;
}

}  // namespace scrap
