// Item icons rendered from 3D templates, for game code that has no access to the window.
#pragma once

#include "platform/engine/Texture2D.h"

namespace scrap {

class Template;

/// Something that can draw a template into an icon (the window's renderer).
class IconRenderer {
 public:
  virtual ~IconRenderer() = default;
  virtual bool RenderIcon(const Template& source, int size, Texture2D& out) = 0;
};

/// Renders source's meshes into a square transparent icon of size pixels, through the current
/// scene's renderer. False when there is no renderer (headless) or nothing to draw; out is left
/// untouched then.
bool RenderItemIcon(const Template& source, int size, Texture2D& out);

}  // namespace scrap
