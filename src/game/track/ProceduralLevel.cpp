#include "game/track/ProceduralLevel.h"

#include <algorithm>

#include "game/core/LevelController.h"
#include "game/core/LevelManager.h"
#include "game/core/MainManager.h"
#include "game/core/StageController.h"
#include "game/track/ProceduralManager.h"
#include "platform/Nav.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(ProceduralLevel);

namespace {
constexpr float kFirstSplineDelay = 3.0f;
constexpr float kNextSplineDelay = 0.3f;
constexpr int kRepeatsPerPoint = 5;
}  // namespace

void ProceduralLevel::Load(ContentReader& r) {
  r.Read("splines", splines);
  r.Read("numberOfPoints", numberOfPoints);
  r.Read("pointZIntervalVariation", pointZIntervalVariation);
  r.Read("pointYVariation", pointYVariation);
}

void ProceduralLevel::Awake() {
  if (MainManager* main = MainManager::Instance()) levelManager = main->levelManager.Get();
  levelController = gameObject()->GetComponent<LevelController>();
}

SplineComputer* ProceduralLevel::PreviousSpline(int stageNumber, bool initial) const {
  LevelManager* levels = levelManager.Get();
  auto stageSpline = [](LevelController* level, int stage) -> SplineComputer* {
    StageController* s = level ? level->Stage(stage) : nullptr;
    return s ? s->spline.Get() : nullptr;
  };
  if (initial) {
    return levels && levels->levelList.size() > 1 ? stageSpline(levels->levelList[1].Get(), 1)
                                                  : nullptr;
  }
  if (stageNumber > 0) return splines[static_cast<size_t>(stageNumber - 1)].Get();
  if (!levels || levels->levelList.size() < 2) return nullptr;
  return stageSpline(levels->levelList[levels->levelList.size() - 2].Get(), LevelManager::kLastStage);
}

std::vector<SplinePoint> ProceduralLevel::GetNewPoints(int stageNumber, bool initial) {
  std::vector<SplinePoint> points;
  SplineComputer* previous = PreviousSpline(stageNumber, initial);
  SplinePoint start;
  if (previous && previous->PointCount() > 0)
    start = previous->GetPoint(previous->PointCount() - 1);
  if (initial) start.position = Vector3(0);
  // The pit stop of this stage stands on the start of its road, 0.5 above it.
  if (LevelController* level = levelController.Get()) {
    if (StageController* stage = level->Stage(stageNumber + 1)) {
      stage->PlacePitStop(start.position + Vector3(0, 0.5f, 0));
    }
  }
  // With the default fields, 20 points give one step of 14, then 17 random steps of 8 to 14, then
  // a last step of 14. The stage is thus 164 to 266 long, and its height changes by at most 17 *
  // 1.5 = 25.5.
  for (int i = 0; i < numberOfPoints; ++i) {
    SplinePoint p = start;
    if (i > 0) {
      const Vector3 prev = points.back().position;
      // The first and last segments keep their height and use the largest step, so the road is
      // level where two stages meet.
      if (i == 1 || i == numberOfPoints - 1) {
        p.position = {0, prev.y, prev.z + pointZIntervalVariation.y};
      } else {
        const float y = prev.y + Random::Range(-pointYVariation, pointYVariation);
        const float z =
            prev.z + Random::Range(pointZIntervalVariation.x, pointZIntervalVariation.y);
        p.position = {0, y, z};
      }
    }
    points.push_back(p);
  }
  return points;
}

void ProceduralLevel::AdjustTrackMeshResolution() {
  std::vector<SplineMesh*> meshes;
  gameObject()->GetComponentsInChildren<SplineMesh>(meshes);
  for (SplineMesh* mesh : meshes) {
    // With 20 points each channel gets a count of 100, so the density of the mesh follows the
    // number of points.
    for (SplineMesh::Channel& c : mesh->channels) c.count = kRepeatsPerPoint * numberOfPoints;
    // A mesh already laid at this resolution would come out the same: only changed ones are
    // built again (each rebuild also rebuilds the road collider's tree).
    mesh->EnsureBuilt();
  }
}

void ProceduralLevel::CreateTrack(bool initial) {
  // An inactive level starts no sequence, and the call is not remembered for later.
  if (gameObject()->ActiveInHierarchy()) StartSequence(TrackSequence(initial));
}

void ProceduralLevel::LayPoints(size_t index, bool initial) {
  SplineComputer* spline = splines[index].Get();
  spline->gameObject()->SetActive(true);
  spline->SetPoints(GetNewPoints(static_cast<int>(index), initial && index == 0), Space::World);
  spline->RebuildImmediate();
}

void ProceduralLevel::BuildRoad(size_t index) {
  SplineComputer* spline = splines[index].Get();
  std::vector<SplineMesh*> meshes;
  spline->gameObject()->GetComponentsInChildren<SplineMesh>(meshes);
  for (SplineMesh* mesh : meshes) {
    for (SplineMesh::Channel& c : mesh->channels) c.count = kRepeatsPerPoint * numberOfPoints;
    mesh->EnsureBuilt();
  }
  // The surface fills in a few tiles per frame (NavWorld); agents join as tiles arrive.
  if (NavSurface* surface = spline->gameObject()->GetComponentInChildren<NavSurface>()) {
    surface->RequestBuild();
  }
}

void ProceduralLevel::Populate(size_t index) {
  ProceduralManager* procedural = MainManager::Find(&MainManager::proceduralManager);
  LevelController* level = levelController.Get();
  StageController* stage = level ? level->Stage(static_cast<int>(index) + 1) : nullptr;
  if (procedural && stage) procedural->PopulateStage(*splines[index].Get(), *stage);
}

Sequence ProceduralLevel::TrackSequence(bool initial) {
  if (!initial) {
    co_await WaitForSeconds(kFirstSplineDelay);
    for (size_t i = 0; i < splines.size(); ++i) {
      if (!splines[i]) continue;
      LayPoints(i, false);
      co_await WaitForSeconds(kNextSplineDelay);
      if (!splines[i]) continue;
      AdjustTrackMeshResolution();
      if (NavSurface* surface = splines[i]->gameObject()->GetComponentInChildren<NavSurface>()) {
        surface->RequestBuild();
      }
      Populate(i);
    }
    co_return;
  }
  // At load every stage gets its points and its population at once, in road order (each stage
  // starts where the one before it ends, and the car's pit stop must stand when this returns).
  // The road of the car's stage is built now; the others follow one a frame while the player
  // is in the garage, which keeps the load frame short.
  for (size_t i = 0; i < splines.size(); ++i) {
    if (!splines[i]) continue;
    LayPoints(i, true);
    Populate(i);
  }
  const LevelManager* levels = levelManager.Get();
  const size_t count = splines.size();
  const size_t carStage = count == 0
                              ? 0
                              : static_cast<size_t>(std::clamp(levels ? levels->currentStage : 1, 1,
                                                               static_cast<int>(count))) -
                                    1;
  if (carStage < count && splines[carStage]) BuildRoad(carStage);
  for (size_t i = 0; i < count; ++i) {
    if (i == carStage) continue;
    co_await NextFrame();
    if (splines[i]) BuildRoad(i);
  }
}

}  // namespace scrap
