/*
 * Keeps one process-wide pixel size for both getters; SetSize ignores a pair unless both values
 * are positive.
 */
#include "platform/engine/Screen.h"

namespace scrap {

namespace {
int g_width = 1080;
int g_height = 1920;
}  // namespace

int Screen::Width() {
  return g_width;
}
int Screen::Height() {
  return g_height;
}
void Screen::SetSize(int width, int height) {
  if (width > 0 && height > 0) {
    g_width = width;
    g_height = height;
  }
}

}  // namespace scrap
