// Decodes an Ogg Vorbis file into mono 16-bit samples at a given rate.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace scrap {

/// Mono samples at sampleRate, full scale 32768: channels averaged, other rates resampled
/// linearly, rounded to the nearest step. False with error set when the file is missing or not
/// Ogg Vorbis.
bool DecodeOggMono(const std::filesystem::path& path, int sampleRate, std::vector<int16_t>& out,
                   std::string& error);

}  // namespace scrap
