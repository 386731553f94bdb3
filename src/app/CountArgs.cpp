/*
 * Turns flag and script text into range-checked numbers, writing the result only on success so
 * that refused text leaves the caller's value as it was.
 */
#include "app/CountArgs.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace scrap {

bool ParseWholeCount(std::string_view text, int64_t low, int64_t high, int64_t& out) {
  if (text.empty()) return false;
  int64_t n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size() || n < low || n > high) return false;
  out = n;
  return true;
}

bool ParseDecimal(std::string_view text, double low, double high, double& out) {
  if (text.empty()) return false;
  double d = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
  // Stopping short of the end refuses trailing text such as "5s". The finite check is needed
  // because from_chars accepts "nan", which would pass both range comparisons.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(d) || d < low ||
      d > high) {
    return false;
  }
  out = d;
  return true;
}

std::string RangeText(int64_t low, int64_t high) {
  return "from " + std::to_string(low) + " to " + std::to_string(high);
}

}  // namespace scrap
