/*
 * Decodes a whole Ogg Vorbis file through stb_vorbis, averages each frame's channels and writes
 * the result to out, either frame for frame or linearly interpolated to the wanted rate.
 */
#include "platform/audio/OggDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <stb_vorbis.h>

namespace scrap {

namespace {

int16_t RoundToPcm(double v) {
  // Halves round away from zero: stereo samples 1 and 2 average 1.5 and give 2. The L suffixes
  // match lround's long, as std::clamp needs one type.
  return static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
}

}  // namespace

bool DecodeOggMono(const std::filesystem::path& path, int sampleRate, std::vector<int16_t>& out,
                   std::string& error) {
  int channels = 0, rate = 0;
  short* data = nullptr;
  const int frames = stb_vorbis_decode_filename(path.string().c_str(), &channels, &rate, &data);
  if (frames <= 0 || !data || channels <= 0 || rate <= 0) {
    // Freeing null is harmless, so one exit serves every kind of failure; out is left untouched.
    std::free(data);
    error = std::filesystem::exists(path) ? "not an Ogg Vorbis file" : "no such file";
    return false;
  }
  // The decoder's own 16-bit samples, averaged over the channels (kept exact for mono).
  auto mono = [&](size_t i) {
    int sum = 0;
    for (int c = 0; c < channels; ++c) sum += data[i * static_cast<size_t>(channels) + c];
    return static_cast<double>(sum) / channels;
  };
  const size_t count = static_cast<size_t>(frames);
  if (rate == sampleRate) {
    out.resize(count);
    for (size_t i = 0; i < count; ++i) out[i] = RoundToPcm(mono(i));
  } else {
    // Linear resampling is plenty for short synthesised effects.
    const double ratio = static_cast<double>(rate) / sampleRate;
    // From 22050 to 44100 Hz the ratio is 0.5, so 3 frames become 6, read at positions 0, 0.5, 1,
    // 1.5, 2 and 2.5.
    const size_t n = static_cast<size_t>(static_cast<double>(frames) / ratio);
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const double p = static_cast<double>(i) * ratio;
      const size_t j = static_cast<size_t>(p);
      const double t = p - static_cast<double>(j);
      // Past the last frame there is no right neighbour, so its value is held: position 2.5 of 3
      // frames gives frame 2.
      const double a = mono(j), b = j + 1 < count ? mono(j + 1) : a;
      out[i] = RoundToPcm(a + (b - a) * t);
    }
  }
  std::free(data);
  return true;
}

}  // namespace scrap
