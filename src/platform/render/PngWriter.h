// Writing RGBA pixels (rows from the top) to PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scrap {

/// Writes a PNG; false (and a log line) when the pixels do not fit the size or the file fails.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace scrap
