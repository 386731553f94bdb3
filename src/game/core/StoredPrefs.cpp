/*
 * Translates bools and int arrays into values the settings store can hold, and back. Writing an
 * array packs it into a byte block and turns that into text; reading checks the stored type first,
 * then undoes the two steps in reverse, testing the result of each before using it. Nothing is
 * cached here, so calls need no particular order. Text that fails a test is logged and read as an
 * empty array.
 */
#include "game/core/StoredPrefs.h"

#include <algorithm>
#include <optional>

#include "platform/Engine.h"

namespace scrap {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kInt32ArrayType = 1;

// Gives the character's index in kAlphabet, or -1 for anything else. '=' is also -1, which is how
// the decoder rejects misplaced padding.
int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::string Base64Encode(const std::vector<uint8_t>& bytes) {
  std::string out;
  // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    // Bytes fill the 24 bits from the top and missing ones stay zero. The single byte 1 gives
    // 0x010000, so sextets 0 and 16, then two pads: "AQ==".
    uint32_t block = static_cast<uint32_t>(bytes[i]) << 16;
    if (n > 1) block |= static_cast<uint32_t>(bytes[i + 1]) << 8;
    if (n > 2) block |= bytes[i + 2];
    out += kAlphabet[(block >> 18) & 63];
    out += kAlphabet[(block >> 12) & 63];
    out += n > 1 ? kAlphabet[(block >> 6) & 63] : '=';
    out += n > 2 ? kAlphabet[block & 63] : '=';
  }
  return out;
}

/// Strict RFC 4648 decoding: whole quartets, padding only at the end, no other characters and
/// no stray bits under the padding, so every accepted text is one our encoder writes.
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int pad = 0;
    if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
    uint32_t block = 0;
    for (int j = 0; j < 4; ++j) {
      // Padded places count as zero bits, which keeps the real sextets aligned at the top of the
      // block.
      int v = j >= 4 - pad ? 0 : Sextet(text[i + static_cast<size_t>(j)]);
      if (v < 0) return std::nullopt;
      block = block << 6 | static_cast<uint32_t>(v);
    }
    // These low bits belong to bytes that are not output. "AR==" gives 0x011000, whose low 16 bits
    // are not zero, so it is refused.
    if ((pad == 1 && (block & 0xff)) || (pad == 2 && (block & 0xffff))) return std::nullopt;
    out.push_back(static_cast<uint8_t>(block >> 16));
    if (pad < 2) out.push_back(static_cast<uint8_t>(block >> 8));
    if (pad < 1) out.push_back(static_cast<uint8_t>(block));
  }
  return out;
}

}  // namespace

bool StoredPrefs::GetBool(std::string_view key, bool defaultValue) {
  return Settings::GetInt(key, defaultValue ? 1 : 0) == 1;
}

void StoredPrefs::SetBool(std::string_view key, bool value) {
  Settings::SetInt(key, value ? 1 : 0);
}

std::vector<int32_t> StoredPrefs::GetIntArray(std::string_view key) {
  // A missing key, or one holding another type, is an empty array without complaint.
  if (Settings::TypeOf(key) != SettingType::String) return {};
  return DecodeIntArray(key, Settings::GetString(key));
}

void StoredPrefs::SetIntArray(std::string_view key, std::span<const int32_t> values) {
  Settings::SetString(key, EncodeIntArray(values));
}

std::string StoredPrefs::EncodeIntArray(std::span<const int32_t> values) {
  std::vector<uint8_t> block;
  block.reserve(1 + 4 * values.size());
  block.push_back(kInt32ArrayType);
  for (int32_t v : values) {
    // Little-endian two's complement whatever the device's byte order.
    const uint32_t u = static_cast<uint32_t>(v);
    // The cast keeps the low 8 bits of each shift, so -2 is stored as FE FF FF FF.
    for (int shift = 0; shift < 32; shift += 8) block.push_back(static_cast<uint8_t>(u >> shift));
  }
  return Base64Encode(block);
}

std::vector<int32_t> StoredPrefs::DecodeIntArray(std::string_view key, std::string_view text) {
  std::optional<std::vector<uint8_t>> block = Base64Decode(text);
  if (!block) {
    Log::Error(std::string(key) + " is not valid Base64 text");
    return {};
  }
  // An empty block has length - 1 = -1, which is no multiple of 4 either.
  if (block->empty() || (block->size() - 1) % 4 != 0) {
    Log::Error("Corrupt preference file for " + std::string(key));
    return {};
  }
  if ((*block)[0] != kInt32ArrayType) {
    Log::Error(std::string(key) + " is not a " + "Int32" + " array");
    return {};
  }
  std::vector<int32_t> values((block->size() - 1) / 4);
  for (size_t i = 0; i < values.size(); ++i) {
    // Skips the type byte: element 1 starts at offset 5.
    const uint8_t* b = block->data() + 1 + 4 * i;
    // Widening to unsigned before shifting keeps a high byte of 0x80 or more out of a signed int's
    // sign bit.
    values[i] =
        static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                             static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
  }
  return values;
}

}  // namespace scrap
