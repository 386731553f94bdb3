#include "platform/ui/EffectTextures.h"

#include <memory>
#include <unordered_map>

namespace scrap::effect_textures {

namespace {
struct Derived {
  Ref<Texture2D> source;  // empty once the sprite is gone: the entry is then stale
  uint32_t version = 0;
  bool identity = false;  // the source already looks like the derived copy
  std::unique_ptr<Texture2D> copy;
};

using Cache = std::unordered_map<uint64_t, Derived>;

// Each pixel of source through transform into out (both RGBA of one size); false when the
// copy looks like its source.
template <class Transform>
bool Derive(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, Transform transform) {
  bool changed = false;
  for (size_t i = 0; i + 3 < in.size() && i + 3 < out.size(); i += 4) {
    transform(&in[i], &out[i]);
    if (out[i] != in[i] || out[i + 1] != in[i + 1] || out[i + 2] != in[i + 2]) changed = true;
  }
  return changed;
}

// Hands use the source's pixels, made again for it if they had left for the driver and let go
// again after; false (use not called) when there are none to be had.
template <class Use>
bool WithPixels(Texture2D& source, Use use) {
  const bool held = source.HoldsPixels();
  if (!source.RestorePixels()) return false;
  use(source.rgba);
  if (!held) source.ReleasePixels();
  return true;
}

// Copies are rebuilt when the source changes; entries of destroyed sources are swept as the
// cache grows, so a long session that loads and drops icons does not keep their copies. Like
// the sprites, a copy's pixels leave the CPU once the driver has them and are derived again
// from the source when needed.
template <class Transform>
const Texture2D* Lookup(Cache& cache, const Texture2D* source, Transform transform) {
  // Coverage alone reads as white: greyscale and alpha mask already look like it.
  if (!source || source->format == PixelFormat::Alpha8) return nullptr;
  auto it = cache.find(source->InstanceId());
  if (it != cache.end() && it->second.source.Get() == source &&
      it->second.version == source->version) {
    return it->second.identity ? nullptr : it->second.copy.get();
  }
  if (cache.size() >= 64) {
    for (auto i = cache.begin(); i != cache.end();) {
      i = i->second.source.Get() ? std::next(i) : cache.erase(i);
    }
  }
  // A sprite whose pixels left for the driver is decoded for the copy and let go again after.
  auto copy = std::make_unique<Texture2D>(source->width, source->height);
  bool identity = true;
  if (!WithPixels(*const_cast<Texture2D*>(source), [&](const std::vector<uint8_t>& in) {
        identity = !Derive(in, copy->rgba, transform);
      }))
    return nullptr;
  Derived& d = cache[source->InstanceId()];
  d.source = const_cast<Texture2D*>(source);
  d.version = source->version;
  d.copy = std::move(copy);
  d.copy->smooth = source->smooth;
  d.identity = identity;
  if (d.identity) {
    d.copy.reset();
    return nullptr;
  }
  d.copy->KeepRemake([from = d.source, version = d.version, size = d.copy->PixelBytes(),
                      transform](std::vector<uint8_t>& pixels) {
    Texture2D* s = from.Get();
    if (!s || s->version != version) return false;
    return WithPixels(*s, [&](const std::vector<uint8_t>& in) {
      pixels.assign(size, 0);
      Derive(in, pixels, transform);
    });
  });
  return d.copy.get();
}
}  // namespace

const Texture2D* Greyscale(const Texture2D* source) {
  static Cache cache;
  return Lookup(cache, source, [](const uint8_t* in, uint8_t* out) {
    float l = Luminance(in[0], in[1], in[2]);
    auto v = static_cast<uint8_t>(l > 255.0f ? 255.0f : l + 0.5f);
    out[0] = out[1] = out[2] = v;
    out[3] = in[3];
  });
}

const Texture2D* AlphaMask(const Texture2D* source) {
  static Cache cache;
  const Texture2D* mask = Lookup(cache, source, [](const uint8_t* in, uint8_t* out) {
    out[0] = out[1] = out[2] = 255;
    out[3] = in[3];
  });
  return mask ? mask : source;
}

}  // namespace scrap::effect_textures
