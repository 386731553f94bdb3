// Where something sits inside a rectangle: the nine anchor points shared by text and layouts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace scrap {

/// Row-major from the top left: value % 3 is the column, value / 3 the row.
enum class Alignment : uint8_t {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

/// The names content files use, in value order (for ContentReader::ReadEnum).
inline const std::initializer_list<std::string_view> kAlignmentNames = {
    "UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
    "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};

}  // namespace scrap
