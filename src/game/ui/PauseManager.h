// The pause control of the play screen and the pause on leaving the app.
#pragma once

#include "platform/Engine.h"

namespace scrap {

/// Pausing stops game time (so physics, sequences and tweens), holds the sound effects and
/// shows a panel with resume, restart and settings. Going to the background pauses a drive
/// and saves. Reached through Instance(); its actions are "PauseManager.Pause", ".Resume",
/// ".Restart" and ".Settings".
class PauseManager : public Component, public AppLifecycleListener {
 public:
  /// Shown on the play screen while not paused.
  Ref<GameObject> pauseButton;
  Ref<GameObject> pausePanel;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  /// Pauses a drive; false (nothing changes) outside the play screen or when paused already.
  bool Pause();
  void Resume();
  /// Resumes and restarts the stage, as the top menu's restart does.
  void Restart();
  void OpenSettings();
  bool IsPaused() const { return paused_; }

  void OnAppBackground() override;

  static PauseManager* Instance() { return Scene::CurrentSingleton<PauseManager>(); }

 private:
  bool paused_ = false;
  float savedTimeScale_ = 1.0f;
  int dumpId_ = 0;
};

}  // namespace scrap
