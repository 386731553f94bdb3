// One stage of a level: its track spline, its spawn points and the event handlers that wake
// and reset them.
#pragma once

#include <vector>

#include "game/ui/Reward.h"
#include "platform/Engine.h"
#include "platform/Spline.h"

namespace scrap {

class SpawnPoint;
class PitStop;

/// On a stage's spline object. Current between Init and Deactivate.
class StageController : public Component {
 public:
  /// What finishing this stage pays.
  Reward reward;
  /// Parent of the spawn points populated for this stage.
  Ref<Transform> spawnerParent;
  /// Every spawn point under the stage, inactive ones included.
  std::vector<Ref<SpawnPoint>> spawnPoints;
  /// The pit stop at the start of this stage.
  Ref<PitStop> pitStop;
  /// The track spline on this stage's own object.
  Ref<SplineComputer> spline;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// Makes this the current stage: its handlers listen to the level events.
  void Init(bool initial);
  /// Releases the stage.
  void Deactivate();
  /// Moves the stage's pit stop to a world position (the track generator calls this).
  void PlacePitStop(const Vector3& position);
  /// Collects spawn points again if none are known, and puts them all to sleep.
  void RefreshSpawners();

  void LevelStart();
  void LevelRestart();
  void LevelFinish();

  bool IsCurrent() const { return subscribed_; }
  /// How many of its spawn points fired since they were last woken.
  int FiredSpawnPoints() const;

 private:
  void CollectSpawnPoints();
  void SetSpawnPointsActive(bool active);
  bool subscribed_ = false;
};

}  // namespace scrap
