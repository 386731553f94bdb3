/*
 * Lets the player switch sound, music and vibration on or off and step the two volumes, and shows
 * the result as text. The named UI actions look up the current panel when they fire, and each edit
 * goes through Change, which updates the one settings_ copy, saves it, applies it and redraws the
 * labels. Awake must run before any edit, since it registers the instance and loads the stored
 * values. Update separately keeps the open button in step with the garage screen.
 */
#include "game/ui/SettingsPanel.h"

#include <cmath>
#include <string>

#include "game/core/MainManager.h"
#include "game/ui/ButtonCustom.h"
#include "game/ui/UIManager.h"
#include "platform/Audio.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(SettingsPanel);

namespace {
// Does nothing when no panel is registered. The plain function pointer means the lambdas passed in
// cannot capture anything.
void Edit(void (*edit)(SoundSettings&)) {
  if (SettingsPanel* p = SettingsPanel::Instance()) p->Change(edit);
}

// The initializer runs the registrations once during static initialization; the bool exists only
// to give them something to initialize.
const bool kSettingsActions = [] {
  UiActions::Register("SettingsPanel.Show", [] {
    if (SettingsPanel* p = SettingsPanel::Instance()) p->Show();
  });
  UiActions::Register("SettingsPanel.Hide", [] {
    if (SettingsPanel* p = SettingsPanel::Instance()) p->Hide();
  });
  UiActions::Register("SettingsPanel.ToggleEffects",
                      [] { Edit([](SoundSettings& s) { s.effectsOn = !s.effectsOn; }); });
  UiActions::Register("SettingsPanel.EffectsDown", [] {
    Edit([](SoundSettings& s) { s.effectsVolume = SoundSettings::Step(s.effectsVolume, -1); });
  });
  UiActions::Register("SettingsPanel.EffectsUp", [] {
    Edit([](SoundSettings& s) { s.effectsVolume = SoundSettings::Step(s.effectsVolume, 1); });
  });
  UiActions::Register("SettingsPanel.ToggleMusic",
                      [] { Edit([](SoundSettings& s) { s.musicOn = !s.musicOn; }); });
  UiActions::Register("SettingsPanel.MusicDown", [] {
    Edit([](SoundSettings& s) { s.musicVolume = SoundSettings::Step(s.musicVolume, -1); });
  });
  UiActions::Register("SettingsPanel.MusicUp", [] {
    Edit([](SoundSettings& s) { s.musicVolume = SoundSettings::Step(s.musicVolume, 1); });
  });
  UiActions::Register("SettingsPanel.ToggleVibration",
                      [] { Edit([](SoundSettings& s) { s.vibrationOn = !s.vibrationOn; }); });
  return true;
}();

// A negative volume means there is none to show. With "MUSIC", true and 0.5 the result is "MUSIC
// ON   50%"; rounding keeps a product just under a whole number from losing one percent.
std::string Line(const char* what, bool on, float volume) {
  std::string text = std::string(what) + (on ? "  ON" : "  OFF");
  if (volume >= 0)
    text += "   " + std::to_string(static_cast<int>(std::lround(volume * 100))) + "%";
  return text;
}
}  // namespace

void SettingsPanel::Load(ContentReader& r) {
  r.Require("panel", panel);
  r.Read("openButton", openButton);
  r.Read("effectsLabel", effectsLabel);
  r.Read("musicLabel", musicLabel);
  r.Read("vibrationLabel", vibrationLabel);
}

// Settings are loaded before Refresh so the labels start from stored values, and applied here so
// they take effect without the panel being opened.
void SettingsPanel::Awake() {
  (void)kSettingsActions;
  gameObject()->GetScene()->SetSingleton(this);
  settings_ = SoundSettings::Load();
  settings_.Apply();
  if (GameObject* p = panel.Get()) p->SetActive(false);
  Refresh();
}

void SettingsPanel::OnDestroy() {
  Scene* scene = gameObject()->GetScene();
  // Clears the slot only if it still holds this panel, so a later one stays registered.
  if (scene->SingletonOf<SettingsPanel>() == this) scene->SetSingleton<SettingsPanel>(nullptr);
}

void SettingsPanel::Update() {
  if (GameObject* button = openButton.Get()) {
    const UIManager* ui = MainManager::Find(&MainManager::uiManager);
    const bool show = ui && ui->Screen() == ScreenState::Garage && !Shown();
    // Touches the button only when its state has to change, not every frame.
    if (button->ActiveSelf() != show) button->SetActive(show);
  }
}

void SettingsPanel::Show() {
  if (GameObject* p = panel.Get()) p->SetActive(true);
  Refresh();
}

void SettingsPanel::Hide() {
  if (GameObject* p = panel.Get()) p->SetActive(false);
}

bool SettingsPanel::Shown() const {
  const GameObject* p = panel.Get();
  return p && p->ActiveSelf();
}

// The edit comes first so that the saved, applied and displayed values agree.
void SettingsPanel::Change(void (*edit)(SoundSettings&)) {
  edit(settings_);
  settings_.Save();
  settings_.Apply();
  Refresh();
  // Turning vibration on is felt at once (the button's tap already sounds at the new level).
  if (settings_.vibrationOn) Haptics::Pulse(0.3f, 40);
}

void SettingsPanel::Refresh() {
  if (TextLabel* l = effectsLabel.Get())
    l->SetText(Line("SOUND", settings_.effectsOn, settings_.effectsVolume));
  if (TextLabel* l = musicLabel.Get())
    l->SetText(Line("MUSIC", settings_.musicOn, settings_.musicVolume));
  if (TextLabel* l = vibrationLabel.Get()) l->SetText(Line("VIBRATION", settings_.vibrationOn, -1));
}

}  // namespace scrap
