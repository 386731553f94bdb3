// The app leaving the screen (focus lost, sent to the background) and coming back, as the
// window reports it; components that must react derive from AppLifecycleListener.
#pragma once

#include <vector>

#include "platform/engine/SceneState.h"

namespace scrap {

class Scene;

/// A component told when the app goes to the background; it registers itself while enabled.
class AppLifecycleListener {
 public:
  virtual ~AppLifecycleListener() = default;
  /// Runs before the saved state is flushed, so what it writes is on disk when the OS
  /// suspends or ends the app.
  virtual void OnAppBackground() = 0;
  virtual void OnAppForeground() {}
};

/// The current scene's listeners and how often it went to the background.
class AppLifecycle {
 public:
  static void Add(AppLifecycleListener* listener);
  static void Remove(AppLifecycleListener* listener);
  /// Tells every listener of scene, then saves the settings store now. A second report
  /// before the app came back (focus lost, then background) does nothing.
  static void EnterBackground(Scene& scene);
  static void EnterForeground(Scene& scene);
  static bool InBackground(Scene& scene);
  static int BackgroundCount(Scene& scene);
};

}  // namespace scrap
