#include "game/ui/ProgressBar.h"

#include "game/core/LevelManager.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(ProgressBar);

void ProgressBar::Load(ContentReader&) {}
void ProgressBar::Start() {}
void ProgressBar::Update() {}
void ProgressBar::OnDestroy() {}
void ProgressBar::SetupLevelBar() {}
void ProgressBar::ShowBar() {}
void ProgressBar::CheckMark() {}
void ProgressBar::ResetBar() {}
float ProgressBar::GetPercentRemaining() const {
  return 0.0f;
}
void ProgressBar::UpdateFillAmount() {}
void ProgressBar::UpdateLevelText() {}
void ProgressBar::LevelFinished() {}
void ProgressBar::StageFinished() {}

}  // namespace scrap
