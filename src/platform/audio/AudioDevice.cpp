/*
 * Carries the mixer's float blocks to two places as 16-bit samples: the sound device and a WAV
 * file. For the device, Queue and the audio callback share a deque under one mutex, one filling it
 * and the other emptying it. The recorder writes straight to its file and goes back to fill in the
 * header sizes when it finishes.
 */
#include "platform/audio/AudioDevice.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/engine/Log.h"

namespace scrap {

namespace {
// Clamping comes before scaling so that loud input cannot overflow: 1.5 gives 32767 and -1.5 gives
// -32767.
int16_t ToPcm(float v) {
  return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}
// Writes the low byte first whatever the host's byte order: 36 in four bytes is 24 00 00 00 in
// hex.
void PutLe(std::ofstream& f, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) f.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}
}  // namespace

// Undoes Open in reverse, removing the hook first so that the callback no longer receives this
// object.
AudioDevice::~AudioDevice() {
  if (!open_) return;
  Mix_HookMusic(nullptr, nullptr);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioDevice::Open(int sampleRate) {
  // A run that shows nothing (screenshots, tests) has no one to hear it either.
  if (const char* video = SDL_GetCurrentVideoDriver();
      video && (std::string_view(video) == "offscreen" || std::string_view(video) == "dummy")) {
    Log::Info("audio: no device for the offscreen video driver; mixing silently");
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("no audio: ") + SDL_GetError() + "; the game runs silent");
    return false;
  }
  // Exactly our format: SDL converts for the hardware if it must.
  if (Mix_OpenAudioDevice(sampleRate, AUDIO_S16SYS, 1, 1024, nullptr, 0) != 0) {
    Log::Warning(std::string("no audio device: ") + Mix_GetError() + "; the game runs silent");
    // The destructor does nothing unless open_ is set, so a failed open has to release the
    // subsystem itself.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  maxQueued_ = static_cast<size_t>(sampleRate / 4);  // a quarter second of backlog at most
  Mix_HookMusic(&AudioDevice::Callback, this);
  open_ = true;
  Log::Info("audio device open at " + std::to_string(sampleRate) + " Hz");
  return true;
}

// The oldest samples go first. At 22050 Hz the limit is 5512, so 5000 waiting plus a block of 735
// drops 223.
void AudioDevice::Queue(const float* samples, int frames) {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < frames; ++i) queue_.push_back(ToPcm(samples[i]));
  // A stalled device must not make the sound lag ever further behind the game.
  while (queue_.size() > maxQueued_) queue_.pop_front();
}

void AudioDevice::Callback(void* self, uint8_t* stream, int length) {
  auto* device = static_cast<AudioDevice*>(self);
  auto* out = reinterpret_cast<int16_t*>(stream);
  // The length is in bytes and a mono sample takes two, so 2048 bytes hold 1024 samples.
  const int n = length / 2;
  std::lock_guard lock(device->mutex_);
  for (int i = 0; i < n; ++i) {
    if (device->queue_.empty()) {
      out[i] = 0;
    } else {
      out[i] = device->queue_.front();
      device->queue_.pop_front();
    }
  }
}

WavRecorder::~WavRecorder() {
  Finish();
}

bool WavRecorder::Open(const std::filesystem::path& path, int sampleRate, std::string& error) {
  file_.open(path, std::ios::binary | std::ios::trunc);
  if (!file_) {
    error = "cannot write " + path.string();
    return false;
  }
  dataBytes_ = 0;
  // The header is 44 bytes long. Its size fields at offsets 4 and 40 stay zero until Finish knows
  // the totals.
  file_.write("RIFF", 4);
  PutLe(file_, 0, 4);
  file_.write("WAVEfmt ", 8);
  PutLe(file_, 16, 4);
  PutLe(file_, 1, 2);  // PCM
  PutLe(file_, 1, 2);  // mono
  PutLe(file_, static_cast<uint32_t>(sampleRate), 4);
  PutLe(file_, static_cast<uint32_t>(sampleRate) * 2, 4);
  PutLe(file_, 2, 2);
  PutLe(file_, 16, 2);
  file_.write("data", 4);
  PutLe(file_, 0, 4);
  return true;
}

void WavRecorder::Write(const float* samples, int frames) {
  if (!file_.is_open()) return;
  for (int i = 0; i < frames; ++i) PutLe(file_, static_cast<uint16_t>(ToPcm(samples[i])), 2);
  dataBytes_ += static_cast<uint32_t>(frames) * 2;
}

void WavRecorder::Finish() {
  if (!file_.is_open()) return;
  file_.seekp(4);
  // 36 is the header without its first eight bytes: 100 frames give 200 data bytes and a RIFF size
  // of 236.
  PutLe(file_, 36 + dataBytes_, 4);
  file_.seekp(40);
  PutLe(file_, dataBytes_, 4);
  file_.close();
}

}  // namespace scrap
