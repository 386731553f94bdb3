// The window layer: an SDL2 window with a GLES 3.0 context (offscreen when there is no
// display), the GPU renderer installed on a scene, input pumping, screenshots and item icons.
#pragma once

#include <cstdint>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Texture2D.h"

namespace scrap {

class Scene;
class Template;

/// How to open the window.
struct WindowOptions {
  int width = 540;
  int height = 960;
  std::string title = "Scrapline";
  /// Render without showing anything (SDL's offscreen driver); also chosen automatically when
  /// no display can be opened.
  bool offscreen = false;
  bool resizable = true;
  /// Wait for the display's refresh on Present.
  bool vsync = true;
};

/// What the last drawn frame cost.
struct RenderStats {
  int drawCalls = 0;
  int instancedBatches = 0;
  int meshObjects = 0;
  int64_t triangles = 0;  // drawn this frame, instances and UI included
  /// Texture images the driver was asked to make storage for since the window opened: once
  /// per texture and size; new pixels of the same size go into the storage it has.
  int64_t textureStorages = 0;
  /// What the renderer holds in the driver now: meshes (vertex array and buffers each) and
  /// textures, and the bytes handed over for their storage (a session's figures stay flat
  /// when what a level made goes with it).
  int gpuMeshes = 0;
  int gpuTextures = 0;
  int64_t gpuMeshBytes = 0;
  int64_t gpuTextureBytes = 0;
};

/// A window, its GL context and the renderer subsystem drawing the scene into it. Destroy it
/// before the scene, or after: either order is safe.
class GameWindow {
 public:
  virtual ~GameWindow() = default;

  /// Feeds the window's events to the scene (keys, mouse and touch as pointers with the origin
  /// at the bottom left, resizes into Screen); false once the window was asked to close.
  virtual bool PumpEvents() = 0;
  /// Shows the frame the scene's last Tick drew.
  virtual void Present() = 0;
  /// Writes the last drawn frame as a PNG; false (and a log line) on failure.
  virtual bool SavePng(const std::string& path) = 0;
  /// The last drawn frame, rows from the top, 4 bytes (r, g, b, a) per pixel.
  virtual bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
  /// Drawable size in pixels.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual RenderStats LastFrameStats() const = 0;
  /// Renders a template's meshes (built without running any of its behaviour) into a square
  /// transparent icon of size pixels; false when the template has nothing to draw.
  virtual bool RenderIcon(const Template& source, int size, Texture2D& out) = 0;
};

/// Opens a window with a GLES 3.0 context and installs the renderer on scene. Null (with the
/// reason in the log) when no GL context can be made; headless runs simply do not call it.
std::unique_ptr<GameWindow> CreateWindowRenderer(Scene& scene, const WindowOptions& options = {});

}  // namespace scrap
