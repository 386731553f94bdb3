// The game-wide event bus: seven events without arguments through which the level flow tells
// the rest of the game what happened.
#pragma once

#include "game/core/GameEvent.h"
#include "platform/Engine.h"

namespace scrap {

/// Raisers call the raise operations on Instance(); subscribers use the static events, so they
/// need no instance. The event lists outlive any instance.
class EventManager : public Component {
 public:
  using GameAction = scrap::GameAction;

  static GameEvent OnRestart;
  static GameEvent OnLevelStart;
  static GameEvent OnLevelEnd;
  static GameEvent OnLevelChange;
  static GameEvent OnContinue;
  static GameEvent OnPlayerDead;
  static GameEvent OnModulesUpdate;

  /// The bus instance, or null before one was created (or after it was destroyed).
  static EventManager* Instance() { return instance_.Get(); }

  void Awake() override;

  void RestartLevelEvent() { OnRestart.Raise(); }
  void LevelStartEvent() { OnLevelStart.Raise(); }
  void LevelEndEvent() { OnLevelEnd.Raise(); }
  void LevelFinishEvent() { OnLevelChange.Raise(); }
  void ContinueEvent() { OnContinue.Raise(); }
  void PlayerDeadEvent() { OnPlayerDead.Raise(); }
  void ModulesUpdateEvent() { OnModulesUpdate.Raise(); }

 private:
  static Ref<EventManager> instance_;
};

}  // namespace scrap
