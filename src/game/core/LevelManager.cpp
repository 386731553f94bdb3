#include "game/core/LevelManager.h"

#include "game/core/LevelController.h"
#include "game/core/MainManager.h"
#include "game/core/StageController.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(LevelManager);

namespace {
constexpr int kLastHandMadeLevel = 5;
}

void LevelManager::Load(ContentReader& r) {
  r.Read("skyboxChangeTime", skyboxChangeTime);
  r.Read("carBaseY", carBaseY);
  r.Read("checkPoint", checkPoint);
  r.Read("levelTemplate", levelTemplate);
}

void LevelManager::Awake() {
  if (MainManager* main = MainManager::Instance()) main->levelManager = this;
  CollectLevels();
}

void LevelManager::CollectLevels() {
  std::vector<LevelController*> found;
  gameObject()->GetComponentsInChildren<LevelController>(found, true);
  levelList.clear();
  levelList.emplace_back();  // level n stands at index n
  for (LevelController* l : found) levelList.emplace_back(l);
}

LevelController* LevelManager::CurrentLevelController() const {
  const int size = static_cast<int>(levelList.size());
  if (size == 0) return nullptr;
  if (currentLevel >= 0 && currentLevel + 1 < size) return levelList[static_cast<size_t>(currentLevel)].Get();
  return size >= 2 ? levelList[static_cast<size_t>(size - 2)].Get() : levelList.back().Get();
}

std::pair<int, int> LevelManager::GetNextLevel() const {
  const LevelController* level = nullptr;
  if (currentLevel >= 0 && currentLevel < static_cast<int>(levelList.size())) {
    level = levelList[static_cast<size_t>(currentLevel)].Get();
  } else if (!levelList.empty()) {
    level = levelList.back().Get();
  }
  const int stages = level ? static_cast<int>(level->stages.size()) : 0;
  if (currentStage + 1 < stages) return {currentLevel, currentStage + 1};
  return {currentLevel + 1, 1};
}

SplineComputer* LevelManager::GetCurrentSpline() const {
  const LevelController* level = nullptr;
  if (currentLevel > kLastHandMadeLevel && levelList.size() >= 2) {
    level = levelList[levelList.size() - 2].Get();
  } else if (currentLevel >= 0 && currentLevel < static_cast<int>(levelList.size())) {
    level = levelList[static_cast<size_t>(currentLevel)].Get();
  }
  StageController* stage = level ? level->Stage(currentStage) : nullptr;
  return stage ? stage->spline.Get() : nullptr;
}

void LevelManager::SaveLevel() {
  Settings::SetInt("Level", currentLevel);
  Settings::SetInt("Stage", currentStage);
}

void LevelManager::LoadLevel() {
  currentLevel = Settings::GetInt("Level", currentLevel);
  currentStage = Settings::GetInt("Stage", currentStage);
  if (currentLevel == 0) {
    currentLevel = 1;
    currentStage = 1;
  }
}

}  // namespace scrap
