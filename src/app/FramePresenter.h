// The window the game is shown in: opens it (or an offscreen surface), pumps its events into
// the scene's input, presents frames and paces them.
#pragma once

#include <memory>
#include <string>

namespace scrap {

class Scene;

/// A window or offscreen surface with a GL context.
class FramePresenter {
 public:
  virtual ~FramePresenter() = default;
  /// Opens the window; null with error set when no video driver or GL context is available.
  static std::unique_ptr<FramePresenter> Open(Scene& scene, std::string& error);
  /// Feeds pending window events to the scene; false once the window was closed.
  virtual bool PumpEvents() = 0;
  /// Shows the frame the scene just rendered.
  virtual void Present() = 0;
  /// Sleeps to hold the target frame rate (none when fps <= 0).
  virtual void Pace(int fps) = 0;
};

}  // namespace scrap
