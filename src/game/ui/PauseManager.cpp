/*
 * Freezes a drive and lets it go on. Pause stores the time scale, stops time and sound and swaps
 * the button for the panel. Resume undoes this and is the one way out of a pause: Restart, Update
 * (when the play screen is gone) and OnDestroy all go through it. Buttons reach these methods
 * through named actions that look up the current scene's instance when they run.
 */
#include "game/ui/PauseManager.h"

#include "game/core/MainManager.h"
#include "game/core/SaveManager.h"
#include "game/ui/ButtonCustom.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/UIManager.h"
#include "platform/Audio.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(PauseManager);

namespace {
bool OnPlayScreen() {
  const UIManager* ui = MainManager::Find(&MainManager::uiManager);
  return ui && ui->Screen() == ScreenState::Play;
}

// Registered during static initialisation, before a scene exists, so the names go into the table
// shared by all scenes and are known when a button's content is loaded.
const bool kPauseActions = [] {
  UiActions::Register("PauseManager.Pause", [] {
    if (PauseManager* p = PauseManager::Instance()) p->Pause();
  });
  UiActions::Register("PauseManager.Resume", [] {
    if (PauseManager* p = PauseManager::Instance()) p->Resume();
  });
  UiActions::Register("PauseManager.Restart", [] {
    if (PauseManager* p = PauseManager::Instance()) p->Restart();
  });
  UiActions::Register("PauseManager.Settings", [] {
    if (PauseManager* p = PauseManager::Instance()) p->OpenSettings();
  });
  return true;
}();
}  // namespace

void PauseManager::Load(ContentReader& r) {
  r.Require("pauseButton", pauseButton);
  r.Require("pausePanel", pausePanel);
}

void PauseManager::Awake() {
  (void)kPauseActions;
  gameObject()->GetScene()->SetSingleton(this);
  dumpId_ = ScriptHooks::AddDump(
      "paused", [self = Ref<PauseManager>(this)] { return self && self->IsPaused(); });
  if (GameObject* panel = pausePanel.Get()) panel->SetActive(false);
}

void PauseManager::OnEnable() {
  AppLifecycle::Add(this);
}

void PauseManager::OnDisable() {
  AppLifecycle::Remove(this);
}

void PauseManager::OnDestroy() {
  // Never leave the scene frozen behind a pause that no longer exists.
  if (paused_) Resume();
  ScriptHooks::Remove(dumpId_);
  Scene* scene = gameObject()->GetScene();
  if (scene->SingletonOf<PauseManager>() == this) scene->SetSingleton<PauseManager>(nullptr);
}

void PauseManager::Update() {
  // A drive that ended while paused (a restart from elsewhere) leaves nothing to resume.
  if (paused_ && !OnPlayScreen()) Resume();
  if (GameObject* button = pauseButton.Get()) {
    const bool show = OnPlayScreen() && !paused_;
    if (button->ActiveSelf() != show) button->SetActive(show);
  }
}

bool PauseManager::Pause() {
  // A second pause must not get through: it would store the time scale 0, and Resume would then
  // leave the game frozen.
  if (paused_ || !OnPlayScreen()) return false;
  paused_ = true;
  savedTimeScale_ = Time::TimeScale();
  Time::SetTimeScale(0.0f);
  Audio::SetPaused(true);
  if (GameObject* panel = pausePanel.Get()) panel->SetActive(true);
  if (GameObject* button = pauseButton.Get()) button->SetActive(false);
  return true;
}

void PauseManager::Resume() {
  // Callers need not check first; without a pause the stored time scale would be stale.
  if (!paused_) return;
  paused_ = false;
  Time::SetTimeScale(savedTimeScale_);
  Audio::SetPaused(false);
  if (GameObject* panel = pausePanel.Get()) panel->SetActive(false);
  if (SettingsPanel* settings = SettingsPanel::Instance()) settings->Hide();
}

void PauseManager::Restart() {
  // Time has to run again before the stage starts over; without a pause this does nothing.
  Resume();
  if (const UiActions::Action* restart = UiActions::Find("LevelManager.RestartLevel")) (*restart)();
}

void PauseManager::OpenSettings() {
  if (SettingsPanel* settings = SettingsPanel::Instance()) settings->Show();
}

void PauseManager::OnAppBackground() {
  // The save below happens on any screen, paused or not.
  if (OnPlayScreen()) Pause();
  SaveManager::SaveData();
}

}  // namespace scrap
