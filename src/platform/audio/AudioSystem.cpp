/*
 * Loads a JSON sound table into the mixer, then at the end of each frame renders as many samples
 * as real time has passed and gives the same block to the device and the recorder. LoadTable sets
 * the sample rate, so it has to run before OpenDevice and StartRecording, which take the rate from
 * the mixer. The static Audio functions forward to the current scene's system and do nothing when
 * there is none. Most other methods read or set mixer state that takes effect in the next mix.
 */
#include <nlohmann/json.hpp>

#include "platform/Audio.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/OggDecoder.h"
#include "platform/engine/ContentError.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"

namespace scrap {

struct AudioState {
  AudioMixer mixer;
  AudioDevice device;
  WavRecorder recorder;
  std::vector<float> block;
  // The part of a sample left over from the last frame, always below 1 between frames.
  double pendingSamples = 0;
  // Names that Play has already warned about.
  std::map<std::string, bool, std::less<>> warnedUnknown;
};

namespace {

using json = nlohmann::json;

// An absent key returns the fallback without a range check. The range test is written as a
// negation so that NaN fails it too.
float ReadFloat(const json& o, const char* key, float fallback, const std::string& file,
                const std::string& where, float lo, float hi) {
  auto it = o.find(key);
  if (it == o.end()) return fallback;
  if (!it->is_number()) throw ContentError(file, where + "." + key, "must be a number");
  const float v = it->get<float>();
  if (!(v >= lo && v <= hi))
    throw ContentError(file, where + "." + key,
                       "must be from " + std::to_string(lo) + " to " + std::to_string(hi));
  return v;
}

// A missing section is an error here, so callers with an optional one test contains first.
const json& Section(const json& parent, const char* key, const std::string& file,
                    const std::string& where) {
  auto it = parent.find(key);
  if (it == parent.end() || !it->is_object())
    throw ContentError(file, where.empty() ? key : where + "." + key, "must be an object");
  return *it;
}

std::string FileField(const json& o, const std::string& file, const std::string& where) {
  auto it = o.find("file");
  if (it == o.end() || !it->is_string() || it->get<std::string>().empty())
    throw ContentError(file, where + ".file", "must name a sound file");
  return it->get<std::string>();
}

}  // namespace

AudioSystem::AudioSystem() : state_(std::make_unique<AudioState>()) {}
// Defined here because deleting through the unique_ptr needs the complete AudioState.
AudioSystem::~AudioSystem() = default;

// Sounds are read before the engine section, whose "sound" is looked up among them. Absent
// optional sections leave the mixer's defaults in place.
void AudioSystem::LoadTable(const json& table, const std::string& file,
                            const std::filesystem::path& contentRoot) {
  AudioMixer& m = state_->mixer;
  if (!table.is_object()) throw ContentError(file, "", "must be an object");
  // Has to be read before any sound, since decoding is given this rate. A fraction is cut off.
  m.sampleRate = static_cast<int>(ReadFloat(table, "sampleRate", 22050, file, "", 8000, 48000));
  auto decode = [&](const std::string& path, const std::string& where) {
    SoundClip clip;
    std::string error;
    if (!DecodeOggMono(contentRoot / path, m.sampleRate, clip.samples, error))
      throw ContentError(file, where + ".file", path + ": " + error);
    return clip;
  };

  const json& sounds = Section(table, "sounds", file, "");
  for (const auto& [name, entry] : sounds.items()) {
    const std::string where = "sounds." + name;
    if (!entry.is_object()) throw ContentError(file, where, "must be an object");
    SoundClip clip = decode(FileField(entry, file, where), where);
    clip.name = name;
    clip.volume = ReadFloat(entry, "volume", 1, file, where, 0, 4);
    // The limit of 0.9 keeps the slowest step at about 0.1, so a voice always moves forward and
    // reaches its end.
    clip.pitchVariation = ReadFloat(entry, "pitchVariation", 0, file, where, 0, 0.9f);
    // At least 1, because the mixer refuses to play a clip with no voices. A value of 2.7 becomes
    // 2.
    clip.maxVoices = static_cast<int>(ReadFloat(entry, "maxVoices", 4, file, where, 1, 32));
    // The size before push_back is the index the clip is about to get.
    m.byName[name] = static_cast<int>(m.clips.size());
    m.clips.push_back(std::move(clip));
  }

  if (table.contains("engine")) {
    const json& e = Section(table, "engine", file, "");
    EngineSoundRules& r = m.engine;
    auto s = e.find("sound");
    if (s == e.end() || !s->is_string() || !m.byName.count(s->get<std::string>()))
      throw ContentError(file, "engine.sound", "must name one of the sounds");
    r.sound = s->get<std::string>();
    // Each fallback is the rule's present value, so a field left out keeps its default.
    r.minPitch = ReadFloat(e, "minPitch", r.minPitch, file, "engine", 0.1f, 4);
    r.maxPitch = ReadFloat(e, "maxPitch", r.maxPitch, file, "engine", 0.1f, 4);
    r.boostPitch = ReadFloat(e, "boostPitch", r.boostPitch, file, "engine", 0.1f, 4);
    r.idleVolume = ReadFloat(e, "idleVolume", r.idleVolume, file, "engine", 0, 4);
    r.maxVolume = ReadFloat(e, "maxVolume", r.maxVolume, file, "engine", 0, 4);
    r.boostVolume = ReadFloat(e, "boostVolume", r.boostVolume, file, "engine", 0, 4);
    r.followSeconds = ReadFloat(e, "followSeconds", r.followSeconds, file, "engine", 0, 10);
  }

  if (table.contains("music")) {
    const json& mu = Section(table, "music", file, "");
    for (const auto& [name, entry] : mu.items()) {
      // The fade time sits among the tracks in the same object, so no track can have this name.
      if (name == "fadeSeconds") {
        m.musicFadeSeconds = ReadFloat(mu, "fadeSeconds", 0.8f, file, "music", 0, 30);
        continue;
      }
      const std::string where = "music." + name;
      if (!entry.is_object()) throw ContentError(file, where, "must be an object");
      SoundClip clip = decode(FileField(entry, file, where), where);
      // Music shares the clip list but is not entered in byName, so Play cannot start a track as
      // an effect.
      clip.name = "music:" + name;
      MusicTrack track;
      track.clip = static_cast<int>(m.clips.size());
      track.volume = ReadFloat(entry, "volume", 1, file, where, 0, 4);
      m.clips.push_back(std::move(clip));
      m.music[name] = track;
    }
  }

  if (table.contains("duck")) {
    const json& d = Section(table, "duck", file, "");
    m.duckLevel = ReadFloat(d, "gain", m.duckLevel, file, "duck", 0, 1);
    m.duckFadeSeconds = ReadFloat(d, "fadeSeconds", m.duckFadeSeconds, file, "duck", 0, 10);
  }
}

bool AudioSystem::OpenDevice() {
  return state_->device.Open(state_->mixer.sampleRate);
}

bool AudioSystem::StartRecording(const std::filesystem::path& path, std::string& error) {
  return state_->recorder.Open(path, state_->mixer.sampleRate, error);
}

// Uses unscaled time, so slowing or stopping game time does not starve the output. At 22050 Hz a
// frame of 1/60 s is worth 367.5 samples: the first frame mixes 367 and carries 0.5, the next
// mixes 368. Without the carry, the sound would fall steadily short of real time.
void AudioSystem::OnEndFrame() {
  AudioState& s = *state_;
  s.pendingSamples += static_cast<double>(Time::UnscaledDeltaTime()) * s.mixer.sampleRate;
  const int frames = static_cast<int>(s.pendingSamples);
  if (frames <= 0) return;
  s.pendingSamples -= frames;
  s.block.resize(static_cast<size_t>(frames));
  Mix(s.block.data(), frames);
  if (s.device.IsOpen()) s.device.Queue(s.block.data(), frames);
  // Needs no check, since the recorder ignores blocks while no file is open.
  s.recorder.Write(s.block.data(), frames);
}

// Completes the WAV header at shutdown; the recorder's destructor then finds the file closed and
// does nothing.
void AudioSystem::OnSceneShutdown() {
  state_->recorder.Finish();
}

void AudioSystem::Mix(float* out, int frames) {
  state_->mixer.Mix(out, frames);
}

// False covers both an unknown name and a sound the mixer declined, for example with effects off.
bool AudioSystem::Play(std::string_view name, float volumeScale) {
  AudioMixer& m = state_->mixer;
  auto it = m.byName.find(name);
  if (it == m.byName.end()) {
    // Warns once per name, so a sound requested every frame does not flood the log.
    if (!state_->warnedUnknown[std::string(name)]) {
      state_->warnedUnknown[std::string(name)] = true;
      Log::Warning("no sound named \"" + std::string(name) + "\" in the sound table");
    }
    return false;
  }
  return m.Play(it->second, volumeScale);
}

void AudioSystem::SetEngine(bool running, float speed01, bool boost) {
  state_->mixer.SetEngine(running, speed01, boost);
}

// Starts a crossfade. Asking for the current track changes nothing, so this can be called every
// frame without restarting it. An empty name fades to silence, and an unknown one leaves the
// present music playing.
void AudioSystem::PlayMusic(std::string_view name) {
  AudioMixer& m = state_->mixer;
  if (name == m.musicName) return;
  int clip = -1;
  float volume = 1;
  if (!name.empty()) {
    auto it = m.music.find(name);
    if (it == m.music.end()) {
      Log::Warning("no music named \"" + std::string(name) + "\" in the sound table");
      return;
    }
    clip = it->second.clip;
    volume = it->second.volume;
  }
  // The current track moves to the outgoing slot with its position and fade, so one that had only
  // reached 0.4 fades down from there without a jump. A track still fading out in that slot is
  // dropped.
  m.oldMusicClip = m.musicClip;
  m.oldMusicPosition = m.musicPosition;
  m.oldMusicFade = m.musicFade;
  m.oldMusicVolume = m.musicVolume;
  m.musicClip = clip;
  m.musicPosition = 0;
  m.musicFade = 0;
  m.musicVolume = volume;
  m.musicName = std::string(name);
}

// Sets only the direction; Mix moves the gain over duckFadeSeconds.
void AudioSystem::Duck(bool ducked) {
  state_->mixer.ducked = ducked;
}
void AudioSystem::SetPaused(bool paused) {
  state_->mixer.paused = paused;
}
// A volume that is not finite counts as full. Switching off discards the playing voices, so they
// do not resume later, while the engine loop keeps its state and is silenced by its gain.
void AudioSystem::SetEffects(bool on, float volume) {
  AudioMixer& m = state_->mixer;
  m.effectsOn = on;
  m.effectsVolume = std::clamp(std::isfinite(volume) ? volume : 1.0f, 0.0f, 1.0f);
  if (!on) m.voices.clear();
}
void AudioSystem::SetMusicLevel(bool on, float volume) {
  AudioMixer& m = state_->mixer;
  m.musicOn = on;
  m.musicLevel = std::clamp(std::isfinite(volume) ? volume : 1.0f, 0.0f, 1.0f);
}

int AudioSystem::SampleRate() const {
  return state_->mixer.sampleRate;
}
bool AudioSystem::Knows(std::string_view name) const {
  return state_->mixer.byName.count(name) > 0;
}
int AudioSystem::ActiveVoices(std::string_view name) const {
  auto it = state_->mixer.byName.find(name);
  return it == state_->mixer.byName.end() ? 0 : state_->mixer.ActiveVoices(it->second);
}
// 0 means the sound has not been played: the table's limit on variation keeps real pitches above
// it.
float AudioSystem::LastPitch(std::string_view name) const {
  auto it = state_->mixer.lastPitch.find(name);
  return it == state_->mixer.lastPitch.end() ? 0.0f : it->second;
}
float AudioSystem::EnginePitch() const {
  return state_->mixer.enginePitch;
}
float AudioSystem::EngineVolume() const {
  return state_->mixer.engineVolume;
}
std::string AudioSystem::Music() const {
  return state_->mixer.musicName;
}
float AudioSystem::DuckGain() const {
  return state_->mixer.duckGain;
}
bool AudioSystem::Paused() const {
  return state_->mixer.paused;
}
bool AudioSystem::EffectsOn() const {
  return state_->mixer.effectsOn;
}
bool AudioSystem::MusicOn() const {
  return state_->mixer.musicOn;
}

// Copied by iterators because the two maps have different comparator types. Only the counts since
// the last call are cleared; the totals stay.
std::map<std::string, int> AudioSystem::TakeStarted() {
  std::map<std::string, int> out(state_->mixer.startedSinceTake.begin(),
                                 state_->mixer.startedSinceTake.end());
  state_->mixer.startedSinceTake.clear();
  return out;
}

int AudioSystem::StartedTotal(std::string_view name) const {
  auto it = state_->mixer.startedTotal.find(name);
  return it == state_->mixer.startedTotal.end() ? 0 : it->second;
}

// Takes the started counts with it, so a second dump lists only sounds begun in between. Pitch and
// volume are rounded to three decimals: 1.23456 becomes 1.235.
json AudioSystem::DumpAndReset() {
  const AudioMixer& m = state_->mixer;
  json playing = json::object();
  for (const auto& [name, count] : TakeStarted()) playing[name] = count;
  return {{"playing", playing},
          {"music", m.musicName},
          {"engine",
           {{"running", m.engineRunning},
            {"pitch", std::round(static_cast<double>(m.enginePitch) * 1000.0) / 1000.0},
            {"volume", std::round(static_cast<double>(m.engineVolume) * 1000.0) / 1000.0}}},
          {"voices", static_cast<int>(m.voices.size())},
          {"ducked", m.ducked},
          {"effectsOn", m.effectsOn},
          {"musicOn", m.musicOn},
          {"device", state_->device.IsOpen()}};
}

// Only looks the system up and never adds one, so a scene without it stays silent.
AudioSystem* Audio::System() {
  Scene* scene = Scene::Current();
  return scene ? scene->GetSubsystem<AudioSystem>() : nullptr;
}
// False also when there is no audio system, so a caller cannot tell that from a refused sound.
bool Audio::Play(std::string_view name, float volumeScale) {
  AudioSystem* a = System();
  return a && a->Play(name, volumeScale);
}
void Audio::SetEngine(bool running, float speed01, bool boost) {
  if (AudioSystem* a = System()) a->SetEngine(running, speed01, boost);
}
void Audio::PlayMusic(std::string_view name) {
  if (AudioSystem* a = System()) a->PlayMusic(name);
}
void Audio::Duck(bool ducked) {
  if (AudioSystem* a = System()) a->Duck(ducked);
}
void Audio::SetPaused(bool paused) {
  if (AudioSystem* a = System()) a->SetPaused(paused);
}
void Audio::SetEffects(bool on, float volume) {
  if (AudioSystem* a = System()) a->SetEffects(on, volume);
}
void Audio::SetMusicLevel(bool on, float volume) {
  if (AudioSystem* a = System()) a->SetMusicLevel(on, volume);
}

}  // namespace scrap
