// Frame time, game time, real time, the physics step and the time scale of the current scene.
#pragma once

#include <cstdint>

namespace scrap {

/// Clock values of the current scene. Inside a physics step DeltaTime() is the step length.
class Time {
 public:
  /// Scaled seconds of this frame (the physics step inside physics callbacks).
  static float DeltaTime();
  /// Real seconds of this frame.
  static float UnscaledDeltaTime();
  /// Scaled seconds since the scene started, at the start of this frame (or physics step).
  static float GameTime();
  static double GameTimeExact();
  /// Real seconds since the scene started.
  static float RealTime();
  static double RealTimeExact();
  /// Physics step length in scaled seconds (default 0.02).
  static float FixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);
  static float TimeScale();
  static void SetTimeScale(float scale);
  /// Frames started since the scene began, counting from 1 during the first frame.
  static uint64_t FrameCount();
  /// The frame rate the windowed runner paces itself to; headless ignores it.
  static int TargetFrameRate();
  static void SetTargetFrameRate(int fps);
  /// True while physics-step callbacks run.
  static bool InFixedStep();
};

/// The values Time reads; one per scene.
struct TimeState {
  double gameTime = 0;
  double realTime = 0;
  double fixedTime = 0;
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;
  float timeScale = 1.0f;
  float maximumDeltaTime = 1.0f / 3.0f;
  uint64_t frameCount = 0;
  int targetFrameRate = -1;
  bool inFixedStep = false;
};

}  // namespace scrap
