// The settings panel: sound effects and music on/off and volume, vibration on/off.
#pragma once

#include "game/core/SoundSettings.h"
#include "platform/Engine.h"
#include "platform/UI.h"

namespace scrap {

/// Sits on an always-active holder; `panel` is what shows. Applies the stored choices when it
/// wakes and stores each change at once. Actions: "SettingsPanel.Show", ".Hide",
/// ".ToggleEffects", ".EffectsDown", ".EffectsUp", ".ToggleMusic", ".MusicDown", ".MusicUp",
/// ".ToggleVibration".
class SettingsPanel : public Component {
 public:
  Ref<GameObject> panel;
  /// The garage's gear button, shown on the garage screen only.
  Ref<GameObject> openButton;
  Ref<TextLabel> effectsLabel;
  Ref<TextLabel> musicLabel;
  Ref<TextLabel> vibrationLabel;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  void Show();
  void Hide();
  bool Shown() const;
  /// Changes one choice, stores it and applies it.
  void Change(void (*edit)(SoundSettings&));
  const SoundSettings& Current() const { return settings_; }

  static SettingsPanel* Instance() { return Scene::CurrentSingleton<SettingsPanel>(); }

 private:
  void Refresh();
  SoundSettings settings_;
};

}  // namespace scrap
