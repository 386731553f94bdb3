// The player's sound and vibration choices, kept in the settings store.
#pragma once

namespace scrap {

/// Effects and music on/off and volume (0..1), vibration on/off. Volumes move in tenths.
struct SoundSettings {
  bool effectsOn = true;
  float effectsVolume = 0.8f;
  bool musicOn = true;
  float musicVolume = 0.6f;
  bool vibrationOn = true;

  /// The stored choices; a missing or out-of-range value reads as the default.
  static SoundSettings Load();
  void Save() const;
  /// Hands the choices to the mixer and the vibration.
  void Apply() const;
  /// One step up or down, kept within 0..1 and on tenths.
  static float Step(float volume, int direction);
};

}  // namespace scrap
