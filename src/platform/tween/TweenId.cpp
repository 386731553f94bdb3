#include "platform/tween/TweenId.h"

namespace scrap {

TweenId::TweenId(std::string_view text) : kind_(Kind::String) {
  // FNV-1a: ids are short names, a 64-bit hash keeps them apart in practice.
  uint64_t h = 1469598103934665603ull;
  for (char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  value_ = h;
}

}  // namespace scrap
