#include "game/ui/UIManager.h"

#include "game/core/MainManager.h"
#include "game/garage/ModuleSorter.h"
#include "game/ui/ProgressBar.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(UIManager);

const char* ScreenStateName(ScreenState state) {
  switch (state) {
    case ScreenState::Garage:
      return "garage";
    case ScreenState::Play:
      return "play";
    case ScreenState::Ended:
      return "ended";
    case ScreenState::Finish:
      return "finish";
  }
  return "garage";
}

void UIManager::Load(ContentReader&) {}
void UIManager::Awake() {
  if (MainManager* main = MainManager::Instance()) main->uiManager = this;
}
void UIManager::OnDisable() {}
void UIManager::OnDestroy() {}
void UIManager::PrepareUI() {}
void UIManager::StartLevelUI() {
  screen_ = ScreenState::Play;
}
void UIManager::RestarLevelUI() {
  screen_ = ScreenState::Garage;
}
void UIManager::LevelFinishUI() {
  screen_ = ScreenState::Ended;
}
void UIManager::PlayerDied() {
  screen_ = ScreenState::Ended;
}
void UIManager::ShowStartButton() {}
void UIManager::HideStartButton() {}
void UIManager::ShowUpgradeMenu() {}
void UIManager::HideUpgradeMenu() {}
void UIManager::UnlockUpgrades() {}
void UIManager::ShowInfoPanel() {}
void UIManager::HideInfoPanel() {}
void UIManager::ShowSlots() {}
void UIManager::HideSlots() {}
void UIManager::UpdateEnginePower(int) {}
void UIManager::UpdateWeight(int) {}
void UIManager::SetFinishShown(bool shown) {
  finishShown_ = shown;
}
ScreenState UIManager::Screen() const {
  return finishShown_ ? ScreenState::Finish : screen_;
}
void UIManager::Subscribe() {}
void UIManager::Unsubscribe() {}

}  // namespace scrap
