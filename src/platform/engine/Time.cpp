/*
 * Answers clock queries from the current scene's TimeState, or from one shared fallback state when
 * no scene is current. Inside a physics step, delta time and game time switch to the fixed-step
 * values, while the real-time values stay the same.
 */
#include "platform/engine/Time.h"

#include "platform/engine/Scene.h"

namespace scrap {

namespace {
TimeState g_fallback;
TimeState& State() {
  Scene* s = Scene::Current();
  return s ? s->Clock() : g_fallback;
}
}  // namespace

float Time::DeltaTime() {
  const TimeState& t = State();
  return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::UnscaledDeltaTime() {
  return State().unscaledDeltaTime;
}
float Time::GameTime() {
  // Float precision fades as time grows: past 262144 seconds neighbouring values lie about 0.03 s
  // apart, more than a default physics step.
  return static_cast<float>(GameTimeExact());
}
double Time::GameTimeExact() {
  const TimeState& t = State();
  return t.inFixedStep ? t.fixedTime : t.gameTime;
}
float Time::RealTime() {
  return static_cast<float>(State().realTime);
}
double Time::RealTimeExact() {
  return State().realTime;
}
float Time::FixedDeltaTime() {
  return State().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float seconds) {
  if (seconds > 0) State().fixedDeltaTime = seconds;
}
float Time::TimeScale() {
  return State().timeScale;
}
void Time::SetTimeScale(float scale) {
  State().timeScale = scale < 0 ? 0 : scale;
}
uint64_t Time::FrameCount() {
  return State().frameCount;
}
int Time::TargetFrameRate() {
  return State().targetFrameRate;
}
void Time::SetTargetFrameRate(int fps) {
  State().targetFrameRate = fps;
}
bool Time::InFixedStep() {
  return State().inFixedStep;
}

}  // namespace scrap
