// Fitting a parsed JSON number into a C++ number type, for the engine files that parse JSON.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <type_traits>

namespace scrap {

/// A JSON number as T, false (out untouched) when it is not a number or T cannot hold it: an
/// integer outside T's range, or a value beyond the largest finite T.
template <class T>
bool FitNumber(const nlohmann::json& v, T& out) {
  if constexpr (std::is_integral_v<T>) {
    using Limits = std::numeric_limits<T>;
    if (v.is_number_unsigned()) {
      auto u = v.get<uint64_t>();
      if (u > static_cast<uint64_t>(Limits::max())) return false;
      out = static_cast<T>(u);
      return true;
    }
    if (!v.is_number_integer()) return false;
    auto i = v.get<int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
      if (i < 0 || static_cast<uint64_t>(i) > static_cast<uint64_t>(Limits::max())) return false;
    } else {
      if (i < static_cast<int64_t>(Limits::min()) || i > static_cast<int64_t>(Limits::max()))
        return false;
    }
    out = static_cast<T>(i);
    return true;
  } else {
    if (!v.is_number()) return false;
    auto d = v.get<double>();
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<T>::max()))) return false;
    out = static_cast<T>(d);
    return true;
  }
}

}  // namespace scrap
