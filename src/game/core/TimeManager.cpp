/*
 * Flips the global time scale on a Y press; any scale other than exactly 1 returns to 1.
 */
#include "game/core/TimeManager.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(TimeManager);

void TimeManager::Load(ContentReader& reader) {
  reader.Read("baseFixedTimeScale", baseFixedTimeScale);
}

void TimeManager::Update() {
  if (!Input::GetKeyDown(Key::Y)) return;
  float scale = Time::TimeScale() == 1.0f ? 0.1f : 1.0f;
  Time::SetTimeScale(scale);
  // At scale 0.1 a base of 0.02 gives 0.002.
  Time::SetFixedDeltaTime(baseFixedTimeScale * scale);
}

}  // namespace scrap
