// Size of the window (or the headless virtual screen) in pixels.
#pragma once

namespace scrap {

/// The drawable size the game lays out for. Headless runs use the 1080 × 1920 portrait
/// reference unless told otherwise; the windowed runner updates it on every resize.
class Screen {
 public:
  static int Width();
  static int Height();
  static void SetSize(int width, int height);
};

}  // namespace scrap
