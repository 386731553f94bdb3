/*
 * Keeps one process-wide 128-bit generator state and derives every distribution from NextUInt. A
 * static Seeder fills the state at startup, and InitState can replace it later. Each draw advances
 * the shared state, so replaying a run needs the same calls in the same order.
 */
#include "platform/engine/Random.h"

#include <cmath>

namespace scrap {

namespace {
struct XorState {
  uint32_t s[4];
};
XorState g_state;

uint32_t Rotl(uint32_t x, int k) {
  return (x << k) | (x >> (32 - k));
}

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

struct Seeder {
  Seeder() { Random::InitState(0x5C4A9u); }
} g_seeder;
}  // namespace

void Random::InitState(uint64_t seed) {
  uint64_t x = seed;
  // SplitMix advances x and maps distinct inputs to distinct outputs, so a and b differ and the
  // state is never all zero, where the generator would stick at 0.
  uint64_t a = SplitMix(x), b = SplitMix(x);
  g_state.s[0] = static_cast<uint32_t>(a);
  g_state.s[1] = static_cast<uint32_t>(a >> 32);
  g_state.s[2] = static_cast<uint32_t>(b);
  g_state.s[3] = static_cast<uint32_t>(b >> 32);
}

uint32_t Random::NextUInt() {
  uint32_t* s = g_state.s;
  const uint32_t result = Rotl(s[1] * 5, 7) * 9;
  const uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 11);
  return result;
}

float Random::Value() {
  // 24 bits over 2^24 - 1 steps so that both 0 and 1 can come out.
  return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float Random::Range(float min, float max) {
  return min + (max - min) * Value();
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // Widened to 64 bits so that ends far apart do not overflow. For [-2, 3) the span is 5, and a
  // raw 0x80000000 scales to 2, giving 0.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Lemire's multiply-shift: unbiased enough for spans far below 2^32.
  uint64_t r = (static_cast<uint64_t>(NextUInt()) * span) >> 32;
  return static_cast<int>(min + static_cast<int64_t>(r));
}

Vector3 Random::InsideUnitSphere() {
  for (;;) {
    Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vector3 Random::OnUnitSphere() {
  for (;;) {
    Vector3 p = InsideUnitSphere();
    float len2 = glm::dot(p, p);
    // Points too near the centre are drawn again, since dividing by their length would be
    // unreliable.
    if (len2 > 1e-6f) return p / std::sqrt(len2);
  }
}

Vector2 Random::InsideUnitCircle() {
  for (;;) {
    Vector2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

}  // namespace scrap
