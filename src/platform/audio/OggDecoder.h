// Decodes an Ogg Vorbis file into mono float samples at a given rate.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace scrap {

/// False with error set when the file is missing or not Ogg Vorbis.
bool DecodeOggMono(const std::filesystem::path& path, int sampleRate, std::vector<float>& out,
                   std::string& error);

}  // namespace scrap
