// Sprite textures by name: a few built-in shapes and PNG files from the content folder.
#pragma once

#include <string_view>

#include "platform/engine/Texture2D.h"

namespace scrap {

/// Loads each sprite once and keeps it for the whole run. Names are "builtin:white",
/// "builtin:circle", "builtin:rounded" or a PNG path relative to the content folder.
class Sprites {
 public:
  /// The texture, or null (with a log line) for an unknown built-in, a file that is missing
  /// or not a PNG, or a path that leaves the content folder.
  static Texture2D* Get(std::string_view name);
};

}  // namespace scrap
