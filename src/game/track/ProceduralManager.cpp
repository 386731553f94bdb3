/*
 * Decides what stands along a generated stage and how tough it is. PopulateStage drives the rest:
 * it asks ChooseKinds for a list of kind numbers, shuffles it, spreads the entries along the road
 * and passes each spawn point through ScaleStats. A kind number is an index shared by spawnPoints
 * and maxSpawnPoints, and by totalMaxZombies for the two pack kinds. The curves are read at the
 * number CurrentLevel gives, so the same content yields different stages as the level number
 * changes.
 */
#include "game/track/ProceduralManager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "game/core/LevelManager.h"
#include "game/core/ListExtensions.h"
#include "game/core/MainManager.h"
#include "game/core/StageController.h"
#include "game/track/SpawnPoint.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(ProceduralManager);

namespace {
constexpr int kMaxKindPasses = 1001;
}

void ProceduralManager::Load(ContentReader& r) {
  r.Read("spawnPoints", spawnPoints);
  r.Read("maxSpawnPoints", maxSpawnPoints);
  r.Read("levelLength", levelLength);
  r.Read("totalMaxZombies", totalMaxZombies);
  r.Read("moneyReward", moneyReward);
  r.Read("randomSpread", randomSpread);
  r.Read("zombiePackRandomAdd", zombiePackRandomAdd);
  r.Read("bomberPackRandomAdd", bomberPackRandomAdd);
  r.Read("randomRewardItems", randomRewardItems);
  r.Read("moneyRewardItem", moneyRewardItem);
  r.Read("colorPatterns", colorPatterns);
  r.Read("healthMultByLevel", healthMultByLevel);
  r.Read("damageMultByLevel", damageMultByLevel);
  // ChooseKinds takes its indices from maxSpawnPoints and PopulateStage uses them on spawnPoints,
  // so the two lists must match in length. totalMaxZombies may be shorter; PopulateStage checks
  // its length itself.
  if (maxSpawnPoints.size() != spawnPoints.size()) {
    r.Fail("spawnPoints and maxSpawnPoints need one entry per kind");
  }
}

void ContentValue<ColorPattern>::Parse(ContentReader& r, const nlohmann::json& v,
                                       ColorPattern& out) {
  // Both keys are checked first because the const operator[] used below must not be given a
  // missing key.
  if (!v.is_object() || !v.contains("material") || !v.contains("fogColor")) {
    r.Fail("a colour pattern is {\"material\": ..., \"fogColor\": ...}");
  }
  ContentValue<std::shared_ptr<Material>>::Parse(r, v["material"], out.material);
  ContentValue<Color>::Parse(r, v["fogColor"], out.fogColor);
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it.key() != "material" && it.key() != "fogColor")
      r.Fail("unknown colour pattern field \"" + it.key() + "\"");
  }
}

void ProceduralManager::Awake() {
  if (MainManager* main = MainManager::Instance()) main->proceduralManager = this;
}

// Without a LevelManager the level counts as 0 and the curves are still evaluated there.
float ProceduralManager::CurrentLevel() const {
  LevelManager* levels = MainManager::Find(&MainManager::levelManager);
  return levels ? static_cast<float>(levels->currentLevel) : 0.0f;
}

int ProceduralManager::GetTotalObjectsCount() const {
  const float level = CurrentLevel();
  int total = 0;
  for (const AnimationCurve& c : maxSpawnPoints) total += static_cast<int>(c.Evaluate(level));
  return total;
}

// Fills one kind up to its limit before moving to the next. Limits of 2, 0 and 3 with total 5 give
// 0, 0, 1, 2, 2: the step to a new kind adds an entry before that kind's own limit is looked at.
// Each pass adds at most one entry, so kMaxKindPasses also caps the length of the list.
std::vector<int> ProceduralManager::ChooseKinds(int total) const {
  const float level = CurrentLevel();
  const int kindCount = static_cast<int>(maxSpawnPoints.size());
  std::vector<int> counts(static_cast<size_t>(kindCount), 0);
  std::vector<int> kinds;
  int k = 0;
  for (int pass = 0;
       pass < kMaxKindPasses && static_cast<int>(kinds.size()) < total && kindCount > 0; ++pass) {
    const float limit = maxSpawnPoints[static_cast<size_t>(k)].Evaluate(level);
    if (static_cast<float>(counts[static_cast<size_t>(k)]) >= limit) {
      // Past the last kind there is nothing left to draw (reading on would leave the table).
      if (k + 1 >= kindCount) break;
      ++k;
    }
    kinds.push_back(k);
    ++counts[static_cast<size_t>(k)];
  }
  return kinds;
}

// Later levels release tougher enemies, walls and barrels than their templates: the point's
// own multipliers (1 unless its template sets them) times the level's factors.
void ProceduralManager::ScaleStats(SpawnPoint& spawn, float level) const {
  // With neither curve filled the point keeps overrideStats as its template set it.
  if (healthMultByLevel.Length() == 0 && damageMultByLevel.Length() == 0) return;
  if (!spawn.overrideStats) {
    spawn.healthMult = 1.0f;
    spawn.damageMult = 1.0f;
  }
  // With the flag set, a second call would multiply again, so a point must be scaled once. A
  // template multiplier of 1.5 and a level factor of 2 give 3.
  spawn.overrideStats = true;
  if (healthMultByLevel.Length() > 0) spawn.healthMult *= healthMultByLevel.Evaluate(level);
  if (damageMultByLevel.Length() > 0) spawn.damageMult *= damageMultByLevel.Evaluate(level);
}

void ProceduralManager::PopulateStage(SplineComputer& spline, StageController& stage) {
  const float level = CurrentLevel();
  const int total = GetTotalObjectsCount();
  // Two points are left free at each end of the road: with 20 points the stretch runs from point 2
  // to point 17.
  const Vector3 start = spline.GetPointPosition(2);
  const Vector3 end = spline.GetPointPosition(spline.PointCount() - 3);
  std::vector<int> kinds = ChooseKinds(total);
  Shuffle(kinds);
  Scene& scene = *gameObject()->GetScene();
  // Starts at 1, so no point is placed at the very start and the first shuffled entry is passed
  // over. Five entries with total 5 stand at 0.2, 0.4, 0.6 and 0.8 of the stretch, before the
  // random shift along z.
  for (size_t i = 1; i < kinds.size(); ++i) {
    const int kind = kinds[i];
    Vector3 p = GetPointOnLine(start, end, static_cast<float>(i) / static_cast<float>(total));
    p.z += Random::Range(randomSpread.x, randomSpread.y);
    // The straight line ignores the hills, so the height comes from the nearest place on the road;
    // x and z stay as computed.
    const float h = spline.Project(p, 0.0, 1.0).position.y;
    const Template* source = spawnPoints[static_cast<size_t>(kind)].Get();
    if (!source) continue;
    GameObject* point = source->Instantiate(scene, {p.x, h + 1.0f, p.z}, Quaternion(1, 0, 0, 0),
                                            stage.spawnerParent.Get());
    SpawnPoint* spawn = point ? point->GetComponent<SpawnPoint>() : nullptr;
    // A group (a row of barrels) holds its spawn points below it: each is scaled.
    std::vector<SpawnPoint*> scaled;
    if (point) point->GetComponentsInChildren<SpawnPoint>(scaled, true);
    for (SpawnPoint* s : scaled) ScaleStats(*s, level);
    if (!spawn || (kind != kZombiePack && kind != kBomberPack)) continue;
    const size_t kk = static_cast<size_t>(kind);
    const float zombies = kk < totalMaxZombies.size() ? totalMaxZombies[kk].Evaluate(level) : 1.0f;
    const float packs = maxSpawnPoints[kk].Evaluate(level);
    // A kind whose curve gives no packs still gets its first entry; that pack then carries all
    // of the kind's zombies instead of dividing by zero.
    const float perPoint = packs > 0.0f ? zombies / packs : zombies;
    // Clamped before the cast, since converting a float outside int's range is undefined. 30
    // zombies over 4 packs give 7.5, which is cut to 7 before the random part is added.
    int n = static_cast<int>(std::clamp(perPoint, -1.0e6f, 1.0e6f));
    if (kind == kZombiePack) {
      const int a = static_cast<int>(zombiePackRandomAdd.Evaluate(level));
      n += Random::Range(-a, a);
    } else {
      n += Random::Range(0, static_cast<int>(bomberPackRandomAdd.Evaluate(level)));
    }
    n = std::min(n, kMaxPackSize);
    spawn->numberToSpawn = n < 2 ? 1 : n;
  }
  // Comes last, when the new points hang under spawnerParent with their stats and pack sizes set.
  stage.RefreshSpawners();
}

}  // namespace scrap
