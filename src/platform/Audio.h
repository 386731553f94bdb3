// Sound effects by name, the engine loop, music and ducking: a software mixer fed by the
// game's frames, heard through SDL2_mixer when a device is open, counted and recordable
// headless on the same path.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "platform/engine/Subsystem.h"

namespace scrap {

struct AudioState;

/// One scene's audio. Without LoadTable it knows no sounds and every Play answers false.
class AudioSystem : public Subsystem {
 public:
  AudioSystem();
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  /// Reads the sound table (format in docs/notes/sound.md) and decodes every file it names below
  /// contentRoot; a bad field or an unreadable file is a ContentError naming file and field.
  void LoadTable(const nlohmann::json& table, const std::string& file,
                 const std::filesystem::path& contentRoot);
  /// Plays what is mixed through SDL2_mixer; false (and a log line) when there is no device,
  /// and the game then runs silent on the same path.
  bool OpenDevice();
  /// Writes everything mixed from now on into a 16-bit mono WAV, finished at shutdown.
  bool StartRecording(const std::filesystem::path& path, std::string& error);

  /// Mixes the frame's real time (unscaled, so a pause keeps the music going).
  void OnEndFrame() override;
  void OnSceneShutdown() override;

  /// Starts a voice of the named sound; past its voice cap the oldest voice of that sound
  /// makes room. False for an unknown name (one log line per name) or while effects are off.
  bool Play(std::string_view name, float volumeScale = 1.0f);
  /// The engine loop: silent unless running; pitch and loudness follow speed (0..1) and boost.
  void SetEngine(bool running, float speed01, bool boost);
  /// Cross-fades to the named music ("" fades out); an unknown name is logged and ignored.
  void PlayMusic(std::string_view name);
  /// Lowers everything while an advertisement shows.
  void Duck(bool ducked);
  /// Holds every effect voice and the engine where it is; music plays on.
  void SetPaused(bool paused);
  void SetEffects(bool on, float volume);
  void SetMusicLevel(bool on, float volume);

  /// Advances the mix by frames samples into out (mono, -1..1); the frame hook calls it.
  void Mix(float* out, int frames);

  int SampleRate() const;
  bool Knows(std::string_view name) const;
  int ActiveVoices(std::string_view name) const;
  /// The pitch the latest voice of name started with (0 before any).
  float LastPitch(std::string_view name) const;
  float EnginePitch() const;
  float EngineVolume() const;
  std::string Music() const;
  /// The duck factor applied right now (1 when not ducked; it fades).
  float DuckGain() const;
  bool Paused() const;
  bool EffectsOn() const;
  bool MusicOn() const;
  /// Voices started per sound name since the last call.
  std::map<std::string, int> TakeStarted();
  /// Voices started per sound name since the system was made.
  int StartedTotal(std::string_view name) const;
  /// The dump value: {"playing": {name: count since the last dump}, "music", "engine", ...}.
  nlohmann::json DumpAndReset();

 private:
  std::unique_ptr<AudioState> state_;
};

/// The current scene's audio; every call does nothing while the scene has none.
class Audio {
 public:
  static bool Play(std::string_view name, float volumeScale = 1.0f);
  static void SetEngine(bool running, float speed01, bool boost);
  static void PlayMusic(std::string_view name);
  static void Duck(bool ducked);
  static void SetPaused(bool paused);
  static void SetEffects(bool on, float volume);
  static void SetMusicLevel(bool on, float volume);
  static AudioSystem* System();
};

/// Vibration through SDL haptics where the device has them; nothing otherwise.
class Haptics {
 public:
  static void SetEnabled(bool enabled);
  static bool Enabled();
  /// A short pulse of strength 0..1; counted even without a device, so tests can see it.
  static void Pulse(float strength, int milliseconds);
  static int PulseCount();
};

}  // namespace scrap
