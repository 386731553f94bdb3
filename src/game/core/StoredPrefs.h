// The game's stored bool and stored int array, encoded on top of the settings store's ints and
// strings.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace scrap {

/// Reads and writes the two saved-state encodings beyond plain int, float and string.
/// A bool is the int 1 or 0. An int array is one string: the Base64 text (standard alphabet,
/// padded, no line breaks) of the type byte 1 followed by each element as 4 little-endian bytes.
class StoredPrefs {
 public:
  /// True exactly when key holds the int 1; a missing key reads as defaultValue.
  static bool GetBool(std::string_view key, bool defaultValue = false);
  static void SetBool(std::string_view key, bool value);
  /// The array stored under key; empty when missing, and empty with an error log when the text
  /// is not Base64, the block length is not 1 + 4n, or the type byte is not 1.
  static std::vector<int32_t> GetIntArray(std::string_view key);
  static void SetIntArray(std::string_view key, std::span<const int32_t> values);

  /// The stored text of an array ("AQ==" for the empty one).
  static std::string EncodeIntArray(std::span<const int32_t> values);
  /// Decodes stored text; errors are logged under key and give an empty array.
  static std::vector<int32_t> DecodeIntArray(std::string_view key, std::string_view text);
};

}  // namespace scrap
