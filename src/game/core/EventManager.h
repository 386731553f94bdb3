// The game-wide event bus: seven events without arguments through which the level flow tells
// the rest of the game what happened.
#pragma once

#include "game/core/GameEvent.h"
#include "platform/Engine.h"

namespace scrap {

/// One of the bus's events by name. Its lists live in the current scene, so a scene's handlers
/// never hear another scene's raises and nothing outlives its scene. Raising, subscribing and
/// counting without a scene do nothing.
class SceneEvent {
 public:
  constexpr explicit SceneEvent(int index) : index_(index) {}

  /// Calls the current scene's handlers of this event (the snapshot taken as the raise begins).
  void Raise() const;
  void Subscribe(const GameAction& h) const;
  void Unsubscribe(const GameAction& h) const;
  int Count() const;

  const SceneEvent& operator+=(const GameAction& h) const {
    Subscribe(h);
    return *this;
  }
  const SceneEvent& operator-=(const GameAction& h) const {
    Unsubscribe(h);
    return *this;
  }

 private:
  /// The current scene's list, created on first use; null without a scene.
  GameEvent* List() const;
  int index_;
};

/// Subscribers and raisers use the static events (EventManager::OnLevelEnd += ..., .Raise()),
/// so neither needs the instance; the raise operations of the instance are the same raise.
class EventManager : public Component {
 public:
  using GameAction = scrap::GameAction;

  static constexpr SceneEvent OnRestart{0};
  static constexpr SceneEvent OnLevelStart{1};
  static constexpr SceneEvent OnLevelEnd{2};
  static constexpr SceneEvent OnLevelChange{3};
  static constexpr SceneEvent OnContinue{4};
  static constexpr SceneEvent OnPlayerDead{5};
  static constexpr SceneEvent OnModulesUpdate{6};
  static constexpr int kEventCount = 7;

  /// The current scene's bus, or null before one was created (or after it was destroyed).
  static EventManager* Instance() { return Scene::CurrentSingleton<EventManager>(); }

  void Awake() override;
  void OnDestroy() override;

  void RestartLevelEvent() { OnRestart.Raise(); }
  void LevelStartEvent() { OnLevelStart.Raise(); }
  void LevelEndEvent() { OnLevelEnd.Raise(); }
  void LevelFinishEvent() { OnLevelChange.Raise(); }
  void ContinueEvent() { OnContinue.Raise(); }
  void PlayerDeadEvent() { OnPlayerDead.Raise(); }
  void ModulesUpdateEvent() { OnModulesUpdate.Raise(); }
};

}  // namespace scrap
