/*
 * Carries the sound choices between the settings store, this struct and the audio system. Load
 * only fills a struct, so Apply must follow before anything is heard, and Save is separate from
 * both.
 */
#include "game/core/SoundSettings.h"

#include <algorithm>
#include <cmath>

#include "game/core/StoredPrefs.h"
#include "platform/Audio.h"
#include "platform/Engine.h"

namespace scrap {

namespace {
// Load and Save share these keys; renaming one makes the player's stored choice read as the
// default.
constexpr const char* kEffectsOn = "SfxOn";
constexpr const char* kEffectsVolume = "SfxVolume";
constexpr const char* kMusicOn = "MusicOn";
constexpr const char* kMusicVolume = "MusicVolume";
constexpr const char* kVibrationOn = "VibrationOn";

float Volume(const char* key, float fallback) {
  const float v = Settings::GetFloat(key, fallback);
  // Out-of-range values are replaced, not clamped: a stored 1.2 gives the fallback, not 1.
  return std::isfinite(v) && v >= 0.0f && v <= 1.0f ? v : fallback;
}
}  // namespace

SoundSettings SoundSettings::Load() {
  SoundSettings d;
  SoundSettings s;
  s.effectsOn = StoredPrefs::GetBool(kEffectsOn, d.effectsOn);
  s.effectsVolume = Volume(kEffectsVolume, d.effectsVolume);
  s.musicOn = StoredPrefs::GetBool(kMusicOn, d.musicOn);
  s.musicVolume = Volume(kMusicVolume, d.musicVolume);
  s.vibrationOn = StoredPrefs::GetBool(kVibrationOn, d.vibrationOn);
  return s;
}

void SoundSettings::Save() const {
  StoredPrefs::SetBool(kEffectsOn, effectsOn);
  Settings::SetFloat(kEffectsVolume, effectsVolume);
  StoredPrefs::SetBool(kMusicOn, musicOn);
  Settings::SetFloat(kMusicVolume, musicVolume);
  StoredPrefs::SetBool(kVibrationOn, vibrationOn);
}

void SoundSettings::Apply() const {
  Audio::SetEffects(effectsOn, effectsVolume);
  Audio::SetMusicLevel(musicOn, musicVolume);
  Haptics::SetEnabled(vibrationOn);
}

float SoundSettings::Step(float volume, int direction) {
  // Rounding to whole tenths first stops float error from building up: 0.8 up is 8 + 1, so 0.9. A
  // direction of 0 counts as down.
  const float tenths = std::round(volume * 10.0f) + static_cast<float>(direction > 0 ? 1 : -1);
  return std::clamp(tenths, 0.0f, 10.0f) / 10.0f;
}

}  // namespace scrap
