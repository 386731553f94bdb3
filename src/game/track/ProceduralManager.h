// What stands along a freshly laid stage: how many spawn points of each kind, in which
// shuffled order, where, and how many zombies each pack releases; plus the per-level tables
// other parts read.
#pragma once

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Render.h"
#include "platform/Spline.h"

namespace scrap {

class SpawnPoint;
class StageController;

/// A sky and the fog colour that goes with it, for generated levels.
struct ColorPattern {
  std::shared_ptr<Material> material;
  Color fogColor;
};
template <>
struct ContentValue<ColorPattern> {
  static void Parse(ContentReader& r, const nlohmann::json& v, ColorPattern& out);
};

/// One per scene; registers itself as MainManager's proceduralManager at creation. Every curve
/// is evaluated at the current level number.
class ProceduralManager : public Component {
 public:
  static constexpr int kZombiePack = 0;
  static constexpr int kBomberPack = 1;
  static constexpr int kMaxPackSize = 100;

  /// One spawn-point template per kind; the index is the kind.
  std::vector<TemplateRef> spawnPoints;
  std::vector<AnimationCurve> maxSpawnPoints;
  AnimationCurve levelLength;
  std::vector<AnimationCurve> totalMaxZombies;
  AnimationCurve moneyReward;
  Vector2 randomSpread{0, 0};
  AnimationCurve zombiePackRandomAdd;
  AnimationCurve bomberPackRandomAdd;
  /// Item asset names of the reward items and of the money reward item.
  std::vector<std::string> randomRewardItems;
  std::string moneyRewardItem;
  std::vector<ColorPattern> colorPatterns;
  /// By level number: factors on the health and the contact damage of everything a placed
  /// spawn point releases (its own multipliers times these). A curve without keys leaves the
  /// point as its template made it.
  AnimationCurve healthMultByLevel;
  AnimationCurve damageMultByLevel;

  void Load(ContentReader& reader) override;
  void Awake() override;

  /// Places the stage's spawn points along the freshly laid spline.
  void PopulateStage(SplineComputer& spline, StageController& stage);
  /// Spawn points wanted for a stage: the sum over kinds of their truncated counts.
  int GetTotalObjectsCount() const;
  static Vector3 GetPointOnLine(const Vector3& x, const Vector3& y, float normalizedDistance) {
    return x + (y - x) * normalizedDistance;
  }
  /// The kinds to place, filled in kind order up to total entries (before shuffling).
  std::vector<int> ChooseKinds(int total) const;

 private:
  float CurrentLevel() const;
  void ScaleStats(SpawnPoint& spawn, float level) const;
};

}  // namespace scrap
