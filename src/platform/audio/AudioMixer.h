// The mixer behind AudioSystem: decoded sounds, voices, the engine loop, music and gains.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace scrap {

/// A decoded sound and the rules it plays by.
struct SoundClip {
  std::string name;
  std::vector<int16_t> samples;  // mono at the mixer's rate, full scale 32768 (as decoded)
  float volume = 1.0f;
  float pitchVariation = 0.0f;
  int maxVoices = 4;
};

/// How the engine loop follows the car.
struct EngineSoundRules {
  std::string sound;
  float minPitch = 0.6f, maxPitch = 1.6f, boostPitch = 1.3f;
  float idleVolume = 0.25f, maxVolume = 0.55f, boostVolume = 0.75f;
  float followSeconds = 0.15f;
};

struct MusicTrack {
  int clip = -1;
  float volume = 1.0f;
};

class AudioMixer {
 public:
  struct Voice {
    int clip = 0;
    double position = 0;
    double step = 1;
    float gain = 1;
    bool loop = false;
    uint64_t serial = 0;
  };

  int sampleRate = 22050;
  std::vector<SoundClip> clips;
  std::map<std::string, int, std::less<>> byName;
  EngineSoundRules engine;
  std::map<std::string, MusicTrack, std::less<>> music;
  float musicFadeSeconds = 0.8f;
  float duckLevel = 0.2f;
  float duckFadeSeconds = 0.25f;

  std::vector<Voice> voices;
  // The engine loop is one voice of its own, outside the effect voices.
  bool engineRunning = false;
  float engineTargetPitch = 0, engineTargetVolume = 0;
  float enginePitch = 0, engineVolume = 0;
  double enginePosition = 0;
  // Music: the current track fades in while the previous one fades out.
  std::string musicName;
  int musicClip = -1, oldMusicClip = -1;
  double musicPosition = 0, oldMusicPosition = 0;
  float musicFade = 0, oldMusicFade = 0, musicVolume = 1, oldMusicVolume = 1;

  bool ducked = false;
  float duckGain = 1;
  bool paused = false;
  bool effectsOn = true, musicOn = true;
  float effectsVolume = 1, musicLevel = 1;

  std::mt19937 random{0x5c4a9u};  // its own stream: sounds never shift the game's numbers
  uint64_t nextSerial = 1;
  std::map<std::string, int, std::less<>> startedSinceTake;
  std::map<std::string, int, std::less<>> startedTotal;
  std::map<std::string, float, std::less<>> lastPitch;

  bool Play(int clip, float volumeScale);
  void SetEngine(bool running, float speed01, bool boost);
  void Mix(float* out, int frames);
  int ActiveVoices(int clip) const;

 private:
  static float Sample(const std::vector<int16_t>& s, double position);
};

}  // namespace scrap
