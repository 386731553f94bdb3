/*
 * Puts one stage's spawn points to sleep and wakes them as the level events arrive. Awake gathers
 * the points and switches them off; Init subscribes the handlers and passes control to the stage's
 * pit stop. From then on a level start wakes the points, while a restart or finish puts them back
 * to sleep and empties the pool. Deactivate undoes Init.
 */
#include "game/core/StageController.h"

#include "game/core/EventManager.h"
#include "game/core/PitStop.h"
#include "game/track/SpawnPoint.h"
#include "platform/Pool.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(StageController);

void StageController::Load(ContentReader& r) {
  r.Read("reward", reward);
  r.Read("spawnerParent", spawnerParent);
  r.Read("pitStop", pitStop);
}

void StageController::PlacePitStop(const Vector3& position) {
  if (PitStop* p = pitStop.Get()) p->transform()->SetPosition(position);
}

void StageController::Awake() {
  CollectSpawnPoints();
  spline = gameObject()->GetComponent<SplineComputer>();
  SetSpawnPointsActive(false);
}

void StageController::CollectSpawnPoints() {
  std::vector<SpawnPoint*> found;
  // The true argument includes inactive objects, which matters because the points spend their time
  // between attempts switched off.
  gameObject()->GetComponentsInChildren<SpawnPoint>(found, true);
  spawnPoints.assign(found.begin(), found.end());
}

void StageController::SetSpawnPointsActive(bool active) {
  for (auto& p : spawnPoints) {
    if (SpawnPoint* s = p.Get()) s->gameObject()->SetActive(active);
  }
}

void StageController::Init(bool initial) {
  if (!subscribed_) {
    EventManager::OnLevelStart += GameAction::Bind(this, &StageController::LevelStart);
    EventManager::OnRestart += GameAction::Bind(this, &StageController::LevelRestart);
    EventManager::OnLevelEnd += GameAction::Bind(this, &StageController::LevelFinish);
    subscribed_ = true;
  }
  // Outside the guard on purpose: a repeated Init adds no handlers but still restarts the pit
  // stop's hold.
  if (PitStop* stop = pitStop.Get()) stop->Init(initial);
}

// Reached from OnDisable, OnDestroy and direct calls, so it may run more than once, or on a stage
// that was never current.
void StageController::Deactivate() {
  EventManager::OnLevelStart -= GameAction::Bind(this, &StageController::LevelStart);
  EventManager::OnRestart -= GameAction::Bind(this, &StageController::LevelRestart);
  EventManager::OnLevelEnd -= GameAction::Bind(this, &StageController::LevelFinish);
  subscribed_ = false;
  if (PitStop* stop = pitStop.Get()) stop->Deactivate();
}

void StageController::OnDisable() {
  Deactivate();
}
void StageController::OnDestroy() {
  Deactivate();
}

void StageController::RefreshSpawners() {
  // A list that already has entries is kept, so points added after it was filled are not picked up
  // here.
  if (spawnPoints.empty()) CollectSpawnPoints();
  SetSpawnPointsActive(false);
}

int StageController::FiredSpawnPoints() const {
  int count = 0;
  for (const auto& p : spawnPoints) {
    if (const SpawnPoint* s = p.Get(); s && s->fired) ++count;
  }
  return count;
}

void StageController::LevelStart() {
  SetSpawnPointsActive(true);
}

void StageController::LevelRestart() {
  SetSpawnPointsActive(false);
  // The call names no stage: it clears pooled objects whichever stage spawned them.
  Pool::DespawnAll();
}

void StageController::LevelFinish() {
  SetSpawnPointsActive(false);
  Pool::DespawnAll();
}

}  // namespace scrap
