#include "platform/audio/OggDecoder.h"

#include <cstdlib>

#include <stb_vorbis.h>

namespace scrap {

bool DecodeOggMono(const std::filesystem::path& path, int sampleRate, std::vector<float>& out,
                   std::string& error) {
  int channels = 0, rate = 0;
  short* data = nullptr;
  const int frames = stb_vorbis_decode_filename(path.string().c_str(), &channels, &rate, &data);
  if (frames <= 0 || !data || channels <= 0 || rate <= 0) {
    std::free(data);
    error = std::filesystem::exists(path) ? "not an Ogg Vorbis file" : "no such file";
    return false;
  }
  std::vector<float> mono(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    float sum = 0;
    for (int c = 0; c < channels; ++c) sum += data[static_cast<size_t>(i) * channels + c];
    mono[static_cast<size_t>(i)] = sum / (32768.0f * static_cast<float>(channels));
  }
  std::free(data);
  if (rate == sampleRate) {
    out = std::move(mono);
    return true;
  }
  // Linear resampling is plenty for short synthesised effects.
  const double ratio = static_cast<double>(rate) / sampleRate;
  const size_t n = static_cast<size_t>(static_cast<double>(frames) / ratio);
  out.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const double p = static_cast<double>(i) * ratio;
    const size_t j = static_cast<size_t>(p);
    const float t = static_cast<float>(p - static_cast<double>(j));
    const float a = mono[j], b = j + 1 < mono.size() ? mono[j + 1] : a;
    out[i] = a + (b - a) * t;
  }
  return true;
}

}  // namespace scrap
