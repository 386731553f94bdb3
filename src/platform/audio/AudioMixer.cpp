/*
 * Renders effect voices, the engine loop and music into one mono float block. Play and SetEngine
 * only change state; Mix moves the gains, advances the play positions and produces the samples.
 * Voices and tracks refer to sounds by index into clips, so that list must keep its order while
 * they are in use. Nothing here locks, so calls have to come from one thread or be serialized by
 * the caller.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace scrap {

// Blends linearly between neighbours: position 2.25 gives three quarters of s[2] and one quarter
// of s[3]. The last sample blends toward the first, which joins the ends of a loop. The position
// must not be negative.
float AudioMixer::Sample(const std::vector<int16_t>& s, double position) {
  const size_t i = static_cast<size_t>(position);
  if (i >= s.size()) return 0.0f;
  constexpr float kScale = 1.0f / 32768.0f;
  const float a = static_cast<float>(s[i]) * kScale;
  const float b = static_cast<float>(i + 1 < s.size() ? s[i + 1] : s[0]) * kScale;
  const float t = static_cast<float>(position - static_cast<double>(i));
  return a + (b - a) * t;
}

int AudioMixer::ActiveVoices(int clip) const {
  return static_cast<int>(std::count_if(voices.begin(), voices.end(),
                                        [clip](const Voice& v) { return v.clip == clip; }));
}

// A false result leaves voices, counters and serials untouched.
bool AudioMixer::Play(int clip, float volumeScale) {
  if (clip < 0 || clip >= static_cast<int>(clips.size()) || !effectsOn) return false;
  const SoundClip& c = clips[clip];
  if (c.samples.empty() || c.maxVoices <= 0) return false;
  if (ActiveVoices(clip) >= c.maxVoices) {
    // The oldest voice of this sound makes room: the newest hit is the one that matters.
    auto oldest = voices.end();
    // The lowest serial is the oldest. One is sure to be found, since the count has reached
    // maxVoices, which is at least 1 here.
    for (auto it = voices.begin(); it != voices.end(); ++it)
      if (it->clip == clip && (oldest == voices.end() || it->serial < oldest->serial)) oldest = it;
    voices.erase(oldest);
  }
  float pitch = 1.0f;
  // A variation of 0.1 gives a step between 0.9 and 1.1. Without variation no random number is
  // drawn.
  if (c.pitchVariation > 0.0f) {
    std::uniform_real_distribution<float> d(-c.pitchVariation, c.pitchVariation);
    pitch = 1.0f + d(random);
  }
  Voice v;
  v.clip = clip;
  v.step = pitch;
  v.gain = c.volume * std::max(0.0f, volumeScale);
  v.serial = nextSerial++;
  voices.push_back(v);
  ++startedSinceTake[c.name];
  ++startedTotal[c.name];
  lastPitch[c.name] = pitch;
  return true;
}

void AudioMixer::SetEngine(bool running, float speed01, bool boost) {
  // NaN is replaced before the clamp, which would let it through.
  speed01 = std::clamp(std::isfinite(speed01) ? speed01 : 0.0f, 0.0f, 1.0f);
  if (running && !engineRunning) {
    // A start counts as the engine sound being played, and begins at idle.
    if (auto it = byName.find(engine.sound); it != byName.end()) {
      ++startedSinceTake[engine.sound];
      ++startedTotal[engine.sound];
    }
    enginePitch = engine.minPitch;
    engineVolume = 0;
  }
  engineRunning = running;
  // With the default rules, speed 0.5 gives pitch 1.1 and volume 0.4; boost turns these into 1.43
  // and 0.75.
  engineTargetPitch = engine.minPitch + (engine.maxPitch - engine.minPitch) * speed01;
  engineTargetVolume = engine.idleVolume + (engine.maxVolume - engine.idleVolume) * speed01;
  if (boost) {
    engineTargetPitch *= engine.boostPitch;
    engineTargetVolume = std::max(engineTargetVolume, engine.boostVolume);
  }
  // Comes last so that it overrides boost. Mix then lets the volume die away instead of cutting
  // it.
  if (!running) engineTargetVolume = 0;
}

void AudioMixer::Mix(float* out, int frames) {
  if (frames <= 0) return;
  std::fill(out, out + frames, 0.0f);
  const float dt = static_cast<float>(frames) / static_cast<float>(sampleRate);

  // Gains move once per block: smooth enough at a frame's length, and cheap.
  const float duckTarget = ducked ? duckLevel : 1.0f;
  // A block of 735 frames at 22050 Hz lasts 1/30 s, so with the default rules the gain moves about
  // 0.107 per block. The min and max below stop it at the target.
  const float duckStep = duckFadeSeconds > 0 ? dt / duckFadeSeconds * (1.0f - duckLevel) : 1.0f;
  duckGain = duckGain < duckTarget ? std::min(duckTarget, duckGain + duckStep)
                                   : std::max(duckTarget, duckGain - duckStep);
  const float sfx = (effectsOn ? effectsVolume : 0.0f) * duckGain;
  const float mus = (musicOn ? musicLevel : 0.0f) * duckGain;

  // Pausing holds effects and the engine where they are; the music below plays on.
  if (!paused) {
    // The index advances only when a voice stays, because erasing moves the next voice into the
    // same slot.
    for (size_t i = 0; i < voices.size();) {
      Voice& v = voices[i];
      const std::vector<int16_t>& s = clips[v.clip].samples;
      const double length = static_cast<double>(s.size());
      bool done = false;
      const float g = v.gain * sfx;
      for (int n = 0; n < frames; ++n) {
        out[n] += Sample(s, v.position) * g;
        v.position += v.step;
        if (v.position >= length) {
          if (!v.loop) {
            done = true;
            break;
          }
          v.position -= length;
        }
      }
      if (done) {
        voices.erase(voices.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }

    // The share of the remaining gap closed in this block. Without the cap at 1, a block longer
    // than followSeconds would overshoot the target.
    const float k = engine.followSeconds > 0 ? std::min(1.0f, dt / engine.followSeconds) : 1.0f;
    enginePitch += (engineTargetPitch - enginePitch) * k;
    engineVolume += (engineTargetVolume - engineVolume) * k;
    auto e = byName.find(engine.sound);
    if (e != byName.end() && (engineRunning || engineVolume > 1e-3f)) {
      const SoundClip& c = clips[e->second];
      const double length = static_cast<double>(c.samples.size());
      const float g = engineVolume * c.volume * sfx;
      for (int n = 0; n < frames && length > 0; ++n) {
        out[n] += Sample(c.samples, enginePosition) * g;
        // The wrap below is a loop because one step can exceed the length of a very short clip.
        enginePosition += enginePitch;
        while (enginePosition >= length) enginePosition -= length;
      }
    }
  }

  // Only a missing clip or a finished fade returns early. With music switched off the position
  // still advances, so the track resumes further along.
  auto mixMusic = [&](int clip, double& position, float fade, float volume) {
    if (clip < 0 || fade <= 0) return;
    const std::vector<int16_t>& s = clips[clip].samples;
    const double length = static_cast<double>(s.size());
    const float g = fade * volume * clips[clip].volume * mus;
    for (int n = 0; n < frames && length > 0; ++n) {
      out[n] += Sample(s, position) * g;
      position += 1.0;
      if (position >= length) position -= length;
    }
  };
  // Both tracks move by the same step, so a full crossfade takes musicFadeSeconds.
  const float fadeStep = musicFadeSeconds > 0 ? dt / musicFadeSeconds : 1.0f;
  musicFade = std::min(1.0f, musicFade + fadeStep);
  oldMusicFade = std::max(0.0f, oldMusicFade - fadeStep);
  if (oldMusicFade <= 0) oldMusicClip = -1;
  mixMusic(musicClip, musicPosition, musicFade, musicVolume);
  mixMusic(oldMusicClip, oldMusicPosition, oldMusicFade, oldMusicVolume);

  // A soft limit instead of a hard clip when many loud sounds meet.
  for (int n = 0; n < frames; ++n) out[n] = std::tanh(out[n]);
}

}  // namespace scrap
