/*
 * Dresses the live roads with props from a fixed pool. Load parses the table, Awake creates the
 * pool from its size, and Update compares a snapshot of the live roads with the one last laid out,
 * calling Layout only when they differ. Layout plans each road through PlanRoadside, hands out
 * pool objects in order through TakeProp, then switches off the leftovers and drops meshes of
 * themes no longer shown.
 */
#include "game/track/Roadside.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "game/core/LevelController.h"
#include "game/core/LevelManager.h"
#include "game/core/MainManager.h"
#include "game/core/StageController.h"
#include "platform/Spline.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(Roadside);

namespace {
constexpr int kSamplesPerPoint = 6;  // a road's shape sampled finely enough for the clearance
}

void Roadside::Load(ContentReader& r) {
  r.Read("table", table);
  r.Require("material", material);
  ContentLibrary* library = ContentLibrary::Current();
  if (!library) throw ContentError(table, "", "no content library to read the roadside from");
  // Parsed here because Awake needs table_.poolSize to create the props.
  table_ = ParseRoadsideTable(library->GetData(table), table);
}

void Roadside::Awake() {
  // All made up front: the scene's object count does not move with the roads' lengths.
  Scene* scene = gameObject()->GetScene();
  props_.reserve(static_cast<size_t>(table_.poolSize));
  for (int i = 0; i < table_.poolSize; ++i) {
    GameObject* go = scene->CreateObject("Prop", transform());
    go->AddComponent<MeshRenderer>();
    go->SetActive(false);
    props_.emplace_back(go);
  }
  dumpId_ = ScriptHooks::AddDump(
      "roadside", [self = Ref<Roadside>(this)] { return self ? self->ActiveProps() : 0; });
}

void Roadside::OnDestroy() {
  ScriptHooks::Remove(dumpId_);
}

// Leaves the list empty when there is no LevelManager; Update then sees a change from any earlier
// roads and Layout hides their props.
void Roadside::LiveRoads(std::vector<Road>& out) const {
  out.clear();
  const LevelManager* levels = MainManager::Find(&MainManager::levelManager);
  if (!levels) return;
  const Transform* checkPoint = levels->checkPoint.Get();
  // Kept to whole metres: the garage settling by a hair is no reason to lay out again.
  const Vector3 garage = checkPoint ? glm::round(checkPoint->Position()) : Vector3(0);
  for (const Ref<LevelController>& ref : levels->levelList) {
    const LevelController* level = ref.Get();
    if (!level || !level->gameObject()->ActiveInHierarchy()) continue;
    for (const Ref<StageController>& s : level->stages) {
      const StageController* stage = s.Get();
      const SplineComputer* spline = stage ? stage->spline.Get() : nullptr;
      // PlanRoadside needs a direction to walk in, which takes at least two points.
      if (!spline || spline->PointCount() < 2) continue;
      out.push_back({spline->InstanceId(), spline, spline->PointCount(), spline->Version(),
                     level->skybox.get(), garage});
    }
  }
}

void Roadside::Update() {
  LiveRoads(live_);
  // Compares the roads element by element and in order. Both lists start empty, so nothing is laid
  // out until the first road is live.
  if (live_ == laidOut_) return;
  laidOut_ = live_;
  std::vector<std::pair<const SplineComputer*, std::string>> roads;
  for (const Road& road : laidOut_)
    roads.emplace_back(road.spline, road.sky ? road.sky->name : std::string());
  const LevelManager* levels = MainManager::Find(&MainManager::levelManager);
  const Transform* checkPoint = levels ? levels->checkPoint.Get() : nullptr;
  // The rounded garage in the snapshot only serves the comparison; the layout gets the exact
  // position, or null when there is no check point.
  Vector3 garage = checkPoint ? checkPoint->Position() : Vector3(0);
  Layout(roads, checkPoint ? &garage : nullptr);
}

// Entries whose object is gone are skipped. used_ only moves forward here, so within one layout no
// object is handed out twice.
GameObject* Roadside::TakeProp() {
  while (used_ < props_.size()) {
    if (GameObject* go = props_[used_++].Get()) return go;
  }
  if (!warnedFull_) {
    warnedFull_ = true;
    Log::Warning("roadside: the pool of " + std::to_string(props_.size()) +
                 " props is used up; the rest of the roadside is left out");
  }
  return nullptr;
}

void Roadside::Layout(const std::vector<std::pair<const SplineComputer*, std::string>>& roads,
                      const Vector3* garage) {
  // Starting again from the first prop lets the new layout overwrite the old one in place.
  used_ = 0;
  std::vector<std::string> themesShown;
  for (const auto& [spline, sky] : roads) {
    const RoadsideTheme& theme = table_.ThemeFor(sky);
    // Must follow the same fallback as ThemeFor: skies without a theme of their own then share the
    // meshes stored under "default".
    const std::string themeName = table_.themes.count(sky) ? sky : std::string("default");
    themesShown.push_back(themeName);
    std::vector<Vector3> points;
    // A spline of 20 points is cut into 120 steps, giving 121 samples with both ends included.
    const int samples = std::max(2, spline->PointCount() * kSamplesPerPoint);
    for (int i = 0; i <= samples; ++i)
      points.push_back(spline->EvaluatePosition(static_cast<double>(i) / samples));
    // Seeded by the road's shape, so the same road always gets the same roadside.
    const uint32_t seed =
        static_cast<uint32_t>(std::lround(points.front().z * 7.0f + points.back().z * 13.0f +
                                          points.back().x * 3.0f)) ^
        0x9e3779b9u;
    for (const RoadsidePlacement& p : PlanRoadside(table_, theme, points, seed, garage)) {
      // The lookup inserts an empty entry for a new pair, which the next line fills, so a mesh is
      // built once and shared by later props of that kind and theme.
      auto& mesh = meshes_[{p.kind, themeName}];
      if (!mesh) mesh = BuildRoadsideMesh(table_.kinds[static_cast<size_t>(p.kind)], theme);
      GameObject* go = TakeProp();
      // Leaves only this road's loop. Later roads get no props either, but their themes are still
      // recorded, which keeps their cached meshes.
      if (!go) break;
      MeshRenderer* r = go->GetComponent<MeshRenderer>();
      r->mesh = mesh;
      if (r->SharedMaterial() != material) r->SetSharedMaterial(material);
      go->transform()->SetPositionAndRotation(p.position, math::Euler(0, p.yaw, 0));
      go->transform()->SetLocalScale(Vector3(p.scale));
      if (!go->ActiveSelf()) go->SetActive(true);
    }
  }
  // Props from used_ on belong to the previous layout. Their mesh is cleared as well, because a
  // hidden renderer would otherwise keep it alive after the cache below lets go of it.
  for (size_t i = used_; i < props_.size(); ++i) {
    if (GameObject* go = props_[i].Get(); go && go->ActiveSelf()) {
      go->SetActive(false);
      go->GetComponent<MeshRenderer>()->mesh = nullptr;
    }
  }
  // The meshes of skies no road shows any more go, and their GPU copies with them: a session
  // passes every sky and would otherwise hold each kind in each of them.
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    const bool shown = std::find(themesShown.begin(), themesShown.end(), it->first.second) !=
                       themesShown.end();
    // erase returns the following entry, so the loop must not step again after it.
    it = shown ? std::next(it) : meshes_.erase(it);
  }
}

int Roadside::ActiveProps() const {
  int n = 0;
  for (const Ref<GameObject>& ref : props_)
    if (const GameObject* go = ref.Get(); go && go->ActiveSelf()) ++n;
  return n;
}

}  // namespace scrap
