/*
 * Answers clock queries and changes from the current scene's TimeState, looked up anew on each
 * call, or from one shared fallback when no scene is current. During a physics step the frame
 * delta and the game time switch to their fixed-step values.
 */
#include "platform/engine/Time.h"

#include "platform/engine/Scene.h"

namespace scrap {

namespace {
TimeState g_fallback;
TimeState& Clock() {
  Scene* s = Scene::Current();
  return s ? s->Clock() : g_fallback;
}
}  // namespace

float Time::DeltaTime() {
  const TimeState& t = Clock();
  return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::UnscaledDeltaTime() {
  return Clock().unscaledDeltaTime;
}
float Time::GameTime() {
  return static_cast<float>(GameTimeExact());
}
double Time::GameTimeExact() {
  const TimeState& t = Clock();
  return t.inFixedStep ? t.fixedTime : t.gameTime;
}
float Time::RealTime() {
  return static_cast<float>(Clock().realTime);
}
double Time::RealTimeExact() {
  return Clock().realTime;
}
float Time::FixedDeltaTime() {
  return Clock().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float seconds) {
  // Zero, negative and NaN lengths are ignored, and the old step stays.
  if (seconds > 0) Clock().fixedDeltaTime = seconds;
}
float Time::TimeScale() {
  return Clock().timeScale;
}
void Time::SetTimeScale(float scale) {
  // Negative scales are stored as 0: -0.5 becomes 0.
  Clock().timeScale = scale < 0 ? 0 : scale;
}
uint64_t Time::FrameCount() {
  return Clock().frameCount;
}
int Time::TargetFrameRate() {
  return Clock().targetFrameRate;
}
void Time::SetTargetFrameRate(int fps) {
  Clock().targetFrameRate = fps;
}
bool Time::InFixedStep() {
  return Clock().inFixedStep;
}

}  // namespace scrap
