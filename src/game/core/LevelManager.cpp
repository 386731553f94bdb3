#include "game/core/LevelManager.h"

#include "game/core/LevelController.h"
#include "game/core/MainManager.h"
#include "game/core/StageController.h"
#include "game/track/ProceduralManager.h"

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

namespace scrap {

namespace {
constexpr int kMaxPatternRedraws = 1001;
constexpr float kSameColorEpsilon = 9.99999944e-11f;
constexpr const char* kWorkingSkyName = "Mat_LerpingSky";

bool SameFog(const Color& a, const Color& b) {
  float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  return dr * dr + dg * dg + db * db + da * da < kSameColorEpsilon;
}
}  // namespace

void LevelManager::PrepareSkybox() {
  const LevelController* level = nullptr;
  if (currentLevel >= 0 && currentLevel < static_cast<int>(levelList.size())) {
    level = levelList[static_cast<size_t>(currentLevel)].Get();
  } else if (!levelList.empty()) {
    level = levelList.back().Get();
  }
  if (!level || !level->skybox) return;
  newSky = std::make_shared<Material>(*level->skybox);
  newSky->name = kWorkingSkyName;
  RenderSettings::SetSkybox(newSky);
  RenderSettings::SetFogColor(level->fogColor);
}

void LevelManager::AssignColorPattern(LevelController& level) {
  MainManager* main = MainManager::Instance();
  ProceduralManager* procedural = main ? main->proceduralManager.Get() : nullptr;
  if (!procedural || procedural->colorPatterns.empty()) return;
  const auto& patterns = procedural->colorPatterns;
  const int count = static_cast<int>(patterns.size());
  const LevelController* before =
      levelList.size() >= 2 ? levelList[levelList.size() - 2].Get() : nullptr;
  int i = Random::Range(0, count);
  for (int draw = 0; before && draw < kMaxPatternRedraws &&
                     SameFog(patterns[static_cast<size_t>(i)].fogColor, before->fogColor);
       ++draw) {
    i = Random::Range(0, count);
  }
  level.skybox = patterns[static_cast<size_t>(i)].material;
  level.fogColor = patterns[static_cast<size_t>(i)].fogColor;
}

void LevelManager::ChangeSkybox(std::shared_ptr<Material> matFrom, std::shared_ptr<Material> matTo,
                                const Color& fogColor) {
  lerper = 0.0f;
  RenderSettings::SetFogColor(fogColor);
  if (gameObject()->ActiveInHierarchy()) StartSequence(BlendSky(std::move(matFrom), std::move(matTo)));
}

Sequence LevelManager::BlendSky(std::shared_ptr<Material> from, std::shared_ptr<Material> to) {
  while (lerper < 1.0f) {
    if (newSky && from && to) {
      const float t = math::Clamp01(lerper);
      for (const char* property : {"_SkyColor2", "_SkyColor3"}) {
        newSky->SetColor(property, Lerp(from->GetColor(property), to->GetColor(property), t));
      }
    }
    lerper += Time::DeltaTime() / skyboxChangeTime;
    co_await NextFrame();
  }
}

}  // namespace scrap
