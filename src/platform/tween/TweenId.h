// A tag on tweens so a group of them can be found and stopped later: a number, a string or a
// pointer key.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace scrap {

/// Identifies tweens for Tweens::KillId / IsTweeningId. Numbers compare by value whatever
/// their type (1 == 1.0f); strings by content (a 64-bit hash); pointers by address.
class TweenId {
 public:
  enum class Kind : uint8_t { None, Number, String, Pointer };

  constexpr TweenId() = default;
  template <class N, class = std::enable_if_t<std::is_arithmetic_v<N> && !std::is_same_v<N, bool>>>
  TweenId(N number) : kind_(Kind::Number) {
    double d = static_cast<double>(number);
    if (d == 0.0) d = 0.0;  // -0 and +0 are one id
    std::memcpy(&value_, &d, sizeof d);
  }
  TweenId(std::string_view text);
  TweenId(const std::string& text) : TweenId(std::string_view(text)) {}
  TweenId(const char* text) : TweenId(std::string_view(text ? text : "")) {}
  TweenId(const void* key)
      : kind_(key ? Kind::Pointer : Kind::None), value_(reinterpret_cast<uintptr_t>(key)) {}

  Kind GetKind() const { return kind_; }
  bool IsSet() const { return kind_ != Kind::None; }
  bool operator==(const TweenId& other) const = default;

 private:
  Kind kind_ = Kind::None;
  uint64_t value_ = 0;
};

}  // namespace scrap
