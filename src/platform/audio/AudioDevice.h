// The SDL2_mixer output and the WAV recorder: both take the mixer's blocks as they are made.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

namespace scrap {

/// SDL2_mixer's device with our mix hooked in as its music stream. The game thread queues
/// each frame's block; the audio thread drains it (silence when it runs dry).
class AudioDevice {
 public:
  ~AudioDevice();
  bool Open(int sampleRate);
  void Queue(const float* samples, int frames);
  bool IsOpen() const { return open_; }

 private:
  static void Callback(void* self, uint8_t* stream, int length);
  std::mutex mutex_;
  std::deque<int16_t> queue_;
  size_t maxQueued_ = 0;
  bool open_ = false;
};

/// A 16-bit mono WAV written as the mix is made; sizes are filled in by Finish.
class WavRecorder {
 public:
  ~WavRecorder();
  bool Open(const std::filesystem::path& path, int sampleRate, std::string& error);
  void Write(const float* samples, int frames);
  void Finish();
  bool IsOpen() const { return file_.is_open(); }

 private:
  std::ofstream file_;
  uint32_t dataBytes_ = 0;
};

}  // namespace scrap
