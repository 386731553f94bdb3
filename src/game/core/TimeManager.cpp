#include "game/core/TimeManager.h"

#include "game/ui/PauseManager.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(TimeManager);

void TimeManager::Load(ContentReader& reader) {
  reader.Read("baseFixedTimeScale", baseFixedTimeScale);
}

void TimeManager::Update() {
  if (!Input::GetKeyDown(Key::Y)) return;
  // The pause holds the time scale at 0 and gives the old one back on resume: a toggle now
  // would run the game behind the panel.
  if (const PauseManager* pause = PauseManager::Instance(); pause && pause->IsPaused()) return;
  float scale = Time::TimeScale() == 1.0f ? 0.1f : 1.0f;
  Time::SetTimeScale(scale);
  Time::SetFixedDeltaTime(baseFixedTimeScale * scale);
}

}  // namespace scrap
