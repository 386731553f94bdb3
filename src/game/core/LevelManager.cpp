#include "game/core/LevelManager.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "game/car/CameraManager.h"
#include "game/car/CarController.h"
#include "game/core/EventManager.h"
#include "game/core/LevelController.h"
#include "game/core/MainManager.h"
#include "game/core/PitStop.h"
#include "game/core/SaveManager.h"
#include "game/core/StageController.h"
#include "game/garage/SlotManager.h"
#include "game/track/ProceduralLevel.h"
#include "game/tutorial/TutorialManager.h"
#include "game/track/ProceduralManager.h"
#include "game/ui/RewardManager.h"
#include "platform/Pool.h"
#include "platform/Tween.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(LevelManager);

namespace {
constexpr float kWorldShiftDistance = 2000.0f;  // the car's z beyond which a restart recentres
constexpr float kLeftBehindDrop = 5.0f;
constexpr float kLeftBehindTime = 3.0f;
// Every level is cut into three stages (its stage list has four entries, entry 0 unused).
constexpr int kStagesPerLevel = 3;
// The highest level a save may hold: far beyond any real game, and far enough below the int top
// that the level numbers a session adds (the next level, the one after it) never overflow.
constexpr int kMaxLevel = 1'000'000'000;

// A saved place outside the game's range starts at the nearest valid one.
void ClampSavedPlace(int& level, int& stage) {
  // The original values are kept for the warning below. Level 0 with stage 0 quietly becomes level
  // 1, stage 1, while level 4 with stage 7 becomes stage 3 and is logged.
  const int savedLevel = level, savedStage = stage;
  if (level <= 0) {
    // 0 (or nothing saved) is a fresh game; below it is read the same way.
    level = 1;
    stage = 1;
  } else if (level > kMaxLevel) {
    level = kMaxLevel;
  }
  stage = std::clamp(stage, 1, kStagesPerLevel);
  if (savedLevel < 0 || savedLevel > kMaxLevel || (savedLevel > 0 && savedStage != stage)) {
    Log::Warning("Saved level " + std::to_string(savedLevel) + ", stage " +
                 std::to_string(savedStage) + " is out of range; starting at level " +
                 std::to_string(level) + ", stage " + std::to_string(stage));
  }
}
}  // namespace

void LevelManager::Load(ContentReader& r) {
  r.Read("skyboxChangeTime", skyboxChangeTime);
  r.Read("carBaseY", carBaseY);
  r.Require("checkPoint", checkPoint);
  r.Require("levelTemplate", levelTemplate);
  r.Read("car", car);
}

void LevelManager::Awake() {
  if (MainManager* main = MainManager::Instance()) main->levelManager = this;
  CollectLevels();
  EventManager::OnLevelEnd += GameAction::Bind(this, &LevelManager::FinishLevel);
  // Scripts press start and restart exactly as the controls will, and read where play is.
  Ref<LevelManager> self(this);
  // Wraps a member operation as a script command that rejects arguments. The handlers capture a
  // Ref instead of this, so a call after the manager is gone runs nothing.
  auto control = [self](void (LevelManager::*op)()) {
    return [self, op](const std::vector<std::string>& args, std::string& error) {
      if (!args.empty()) {
        error = "takes no arguments";
        return -1;
      }
      if (LevelManager* m = self.Get()) (m->*op)();
      return 1;
    };
  };
  scriptHooks_.push_back(ScriptHooks::AddCommand("start", control(&LevelManager::StartLevel)));
  scriptHooks_.push_back(ScriptHooks::AddCommand("restart", control(&LevelManager::RestartLevel)));
  // Debug: the stage ends as if the car had reached the next pit stop, and the car is put
  // there, so the finish window and the next stage can be looked at without driving.
  scriptHooks_.push_back(ScriptHooks::AddCommand(
      "finish-stage", [self](const std::vector<std::string>& args, std::string& error) {
        if (!args.empty()) {
          error = "takes no arguments";
          return -1;
        }
        // The raise comes first: it runs FinishLevel, which moves the checkpoint to the next pit
        // stop, and the teleport then reads that checkpoint.
        EventManager::OnLevelEnd.Raise();
        if (LevelManager* m = self.Get()) m->TeleportCar(false);
        return 1;
      }));
  scriptHooks_.push_back(
      ScriptHooks::AddDump("level", [self] { return self ? self->currentLevel : 0; }));
  scriptHooks_.push_back(
      ScriptHooks::AddDump("stage", [self] { return self ? self->currentStage : 0; }));
  scriptHooks_.push_back(ScriptHooks::AddDump("levels", [self] {
    nlohmann::json list = nlohmann::json::array();
    if (LevelManager* m = self.Get()) {
      // Index 0 is the empty placeholder, so the dump starts at 1.
      for (size_t i = 1; i < m->levelList.size(); ++i) {
        const LevelController* l = m->levelList[i].Get();
        if (!l) continue;
        list.push_back({{"index", i},
                        {"name", l->gameObject()->Name()},
                        {"active", l->gameObject()->ActiveInHierarchy()},
                        {"content", l->ContentObjectCount()}});
      }
    }
    return list;
  }));
  scriptHooks_.push_back(ScriptHooks::AddDump("pitStop", [self] {
    PitStop* pit = self ? self->currentPitStop.Get() : nullptr;
    if (!pit) return nlohmann::json();
    Vector3 p = pit->transform()->Position();
    return nlohmann::json::array({p.x, p.y, p.z});
  }));
}

void LevelManager::OnDestroy() {
  // The hooks were registered with ids in Awake; removing them here keeps a later manager's
  // commands from standing beside these.
  for (int id : scriptHooks_) ScriptHooks::Remove(id);
  scriptHooks_.clear();
}

void LevelManager::OnDisable() {
  // Actions compare by component and operation, so this newly bound one matches the one subscribed
  // in Awake.
  EventManager::OnLevelEnd -= GameAction::Bind(this, &LevelManager::FinishLevel);
}

void LevelManager::CollectLevels() {
  std::vector<LevelController*> found;
  gameObject()->GetComponentsInChildren<LevelController>(found, true);
  levelList.clear();
  levelList.emplace_back();  // level n stands at index n
  for (LevelController* l : found) levelList.emplace_back(l);
}

// Finds the current level even when its number lies beyond the list. With three hand-made levels
// and a save at level 50, that level is generated at index 4 and is the last entry while its
// successor is pending. Once the successor stands at index 5, the current level is the last but
// one. This relies on exactly one level being ahead whenever the number cannot serve as an index.
LevelController* LevelManager::CurrentLevelController() const {
  const int size = static_cast<int>(levelList.size());
  if (size == 0) return nullptr;
  if (currentLevel >= 0 && currentLevel < size - 1)
    return levelList[static_cast<size_t>(currentLevel)].Get();
  if (nextLevelPending_ || size < 2) return levelList.back().Get();
  return levelList[static_cast<size_t>(size - 2)].Get();
}

// The unused entry 0 counts in the size, so with four entries stages 1 and 2 lead to the next
// stage, and stage 3 leads to stage 1 of the next level. Without a level the answer is also the
// next level.
std::pair<int, int> LevelManager::GetNextLevel() const {
  const LevelController* level = CurrentLevelController();
  const int stages = level ? static_cast<int>(level->stages.size()) : 0;
  if (currentStage < stages - 1) return {currentLevel, currentStage + 1};
  return {currentLevel + 1, 1};
}

SplineComputer* LevelManager::GetCurrentSpline() const {
  const LevelController* level = CurrentLevelController();
  StageController* stage = level ? level->Stage(currentStage) : nullptr;
  return stage ? stage->spline.Get() : nullptr;
}

// The keys must stay the same as those LoadLevel reads.
void LevelManager::SaveLevel() {
  Settings::SetInt("Level", currentLevel);
  Settings::SetInt("Stage", currentStage);
}

void LevelManager::LoadLevel() {
  // The fields' present values are the defaults when nothing is saved, and the result is clamped
  // before it is used as an index.
  currentLevel = Settings::GetInt("Level", currentLevel);
  currentStage = Settings::GetInt("Stage", currentStage);
  ClampSavedPlace(currentLevel, currentStage);
  const int size = static_cast<int>(levelList.size());
  // Only the current and the next level are in play: a generated level is laid at the world
  // origin, over the first hand-made ones.
  for (int i = 0; i < size; ++i) {
    LevelController* level = levelList[static_cast<size_t>(i)].Get();
    if (level && i != currentLevel && i != currentLevel + 1) level->gameObject()->SetActive(false);
  }
  // A number inside the list is a level that already exists. Anything higher has to be generated
  // first, which also sets the pit stop and starts the stage.
  if (currentLevel < size) {
    LevelController* level = levelList[static_cast<size_t>(currentLevel)].Get();
    if (level) level->gameObject()->SetActive(true);
    if (currentLevel + 1 < size) {
      if (LevelController* next = levelList[static_cast<size_t>(currentLevel + 1)].Get()) {
        next->gameObject()->SetActive(true);
      }
    } else {
      // The current level is the last entry, so its successor is generated now with number
      // currentLevel + 1.
      CreateNewLevel(false, 0);
    }
    currentPitStop = PitStopOf(level, currentStage);
    if (StageController* stage = level ? level->Stage(currentStage) : nullptr) stage->Init(true);
  } else {
    CreateNewLevel(true, 0);
    InitialTeleport();
    // Set before the sequence starts, because until the successor exists CurrentLevelController
    // must take the last entry, not the one before it.
    nextLevelPending_ = true;
    StartSequence(CreateNextLevelLater());
  }
  PrepareSkybox();
  // Without a pit stop there is no place to park at: the car stays where the scene put it.
  if (!currentPitStop) return;
  // The order matters: the shift moves the pit stop, the checkpoint copies the pit stop's new
  // position, and the teleport reads the checkpoint.
  OffsetLevels();
  MoveCheckPoint();
  TeleportCar(true);
}

Sequence LevelManager::CreateNextLevelLater() {
  co_await WaitForSeconds(1.0f);
  // Cleared right before the successor is appended, so the lookup changes from the last entry to
  // the last but one together with the list.
  nextLevelPending_ = false;
  CreateNewLevel(false, 0);
}

PitStop* LevelManager::PitStopOf(const LevelController* level, int stage) {
  StageController* s = level ? level->Stage(stage) : nullptr;
  return s ? s->pitStop.Get() : nullptr;
}

// Prefers the car controller known to MainManager; the reference loaded from content is the
// fallback while there is none.
Transform* LevelManager::CarTransform() const {
  if (CarController* c = MainManager::Find(&MainManager::carController)) return c->transform();
  return car.Get();
}

void LevelManager::StartLevel() {
  MainManager* main = MainManager::Instance();
  if (SlotManager* slots = main ? main->slotManager.Get() : nullptr) {
    if (slots->DisconnectedCheck()) return;  // loose modules went back; the player starts again
  }
  EventManager::OnLevelStart.Raise();
  if (PitStop* pit = currentPitStop.Get()) pit->carParkMode = false;
  if (CameraManager* cams = main ? main->camManager.Get() : nullptr) cams->SwitchToGameCam();
}

void LevelManager::RestartLevel() {
  if (Transform* c = CarTransform(); c && c->Position().z > kWorldShiftDistance) {
    OffsetLevels();
    MoveCheckPoint();
  }
  TeleportCar(false);
  if (CarController* c = MainManager::Find(&MainManager::carController)) c->ResetCar();
  EventManager::OnRestart.Raise();
  Pool::DespawnAll();
  if (PitStop* pit = currentPitStop.Get()) pit->carParkMode = true;
  if (TutorialManager* tutorial = MainManager::Find(&MainManager::tutorialManager);
      tutorial && tutorial->TutorialActive()) {
    tutorial->StopTutorial(TutorType::TapToUse);
  }
}

void LevelManager::OffsetLevels() {
  PitStop* pitStop = currentPitStop.Get();
  if (!pitStop) return;
  Vector3 p = transform()->Position();
  // Moving the root by the pit stop's z carries all levels along and brings the pit stop to z 0.
  // With the root at -300 and the pit stop at 2100, the root goes to -2400.
  p.z -= pitStop->transform()->Position().z;
  transform()->SetPosition(p);
}

void LevelManager::MoveCheckPoint() {
  PitStop* pit = currentPitStop.Get();
  Transform* cp = checkPoint.Get();
  if (pit && cp) cp->SetPosition(pit->transform()->Position() + math::Up * carBaseY);
}

// Places the car at the checkpoint's x and z with no rotation. The camera switches to the build
// view even when the car or checkpoint is missing and nothing is moved.
void LevelManager::TeleportCar(bool preserveY) {
  if (CameraManager* cams = MainManager::Find(&MainManager::camManager))
    cams->SwitchToBuildCam(false);
  Transform* c = CarTransform();
  Transform* cp = checkPoint.Get();
  if (!c || !cp) return;
  float y = cp->Position().y;
  if (preserveY) {
    PitStop* pit = currentPitStop.Get();
    Transform* pitParent = pit ? pit->transform()->Parent() : nullptr;
    // Here the height is the car's own plus that of the pit stop's parent: a car at 0.5 under a
    // parent at 3 ends at 3.5. The sum builds on the current height, so repeating the call would
    // add the parent's height again.
    y = c->Position().y + (pitParent ? pitParent->Position().y : 0.0f);
  }
  c->SetPositionAndRotation({cp->Position().x, y, cp->Position().z}, Quaternion(1, 0, 0, 0));
}

void LevelManager::InitialTeleport() {
  Transform* c = CarTransform();
  PitStop* pit = currentPitStop.Get();
  if (c && pit) c->SetPosition(c->Position() + Vector3(0, pit->transform()->Position().y, 0));
}

void LevelManager::FinishLevel() {
  // The old place and list size are taken before anything changes. CreateNewLevel below still
  // counts from currentLevel, so the fields may advance only after it has run.
  const int L = currentLevel, S = currentStage;
  const auto [N, T] = GetNextLevel();
  const int K = static_cast<int>(levelList.size());
  auto at = [this](int i) -> LevelController* {
    return i >= 0 && i < static_cast<int>(levelList.size())
               ? levelList[static_cast<size_t>(i)].Get()
               : nullptr;
  };
  auto release = [](LevelController* level, int stage) {
    if (StageController* s = level ? level->Stage(stage) : nullptr) s->Deactivate();
  };
  // The window's first step runs inside this call and must still see the finished stage.
  auto showReward = [](LevelController* level, int stage) {
    RewardManager* window = MainManager::Find(&MainManager::rewardManager);
    StageController* s = level ? level->Stage(stage) : nullptr;
    if (window && s) window->ShowFinishWindow(s->reward);
  };
  if (N > L) {
    // Tests whether a level after the next one is already in the list. With K = 6 the last index
    // is 5: finishing level 3 gives N = 4 and level 5 is simply switched on, while finishing level
    // 4 gives N = 5 and a new level is needed.
    if (N + 1 < K) {
      release(at(L), S);
      if (LevelController* afterNext = at(N + 1)) afterNext->gameObject()->SetActive(true);
      if (at(L) && at(N)) ChangeSkybox(at(L)->skybox, at(N)->skybox, at(N)->fogColor);
      if (at(L)) StartSequence(DisablePreviousLevel(at(L)));
      showReward(at(L), S);
    } else {
      // Counting from the end also works when numbers and indices differ. The finished level is
      // the last but one and the next level is the last; this must be read before the new level is
      // appended.
      LevelController* P = at(K - 2);
      LevelController* Q = at(K - 1);
      release(P, S);
      if (P) StartSequence(DisablePreviousLevel(P));
      showReward(P, S);
      if (P && Q) ChangeSkybox(P->skybox, Q->skybox, Q->fogColor);
      // Offset 1 skips the next level, which already exists: finishing level 4 generates level 6.
      CreateNewLevel(false, 1);
    }
  } else {
    // After loading a generated level, the current one is not at index L (see the list rules).
    LevelController* current = CurrentLevelController();
    release(current, S);
    showReward(current, S);
  }
  currentLevel = N;
  currentStage = T;
  // The stage's reward goes into the same save as the advance: a kill while the window plays
  // loses nothing already earned.
  if (RewardManager* window = MainManager::Find(&MainManager::rewardManager)) window->BankReward();
  SaveManager::SaveData();
  // Looked up again because both the place and the list may have changed. The pit stop must be set
  // before the checkpoint moves to it.
  LevelController* current = CurrentLevelController();
  currentPitStop = PitStopOf(current, currentStage);
  if (PitStop* pit = currentPitStop.Get()) pit->PlayFinishFX();
  if (CameraManager* cams = MainManager::Find(&MainManager::camManager))
    cams->SwitchToBuildCam(true);
  MoveCheckPoint();
  if (StageController* stage = current ? current->Stage(currentStage) : nullptr) stage->Init(false);
}

Sequence LevelManager::DisablePreviousLevel(Ref<LevelController> level) {
  if (!level) co_return;
  Transform* t = level->transform();
  Tweens::MoveZ(t, t->Position().z - kLeftBehindDrop, kLeftBehindTime);
  co_await WaitForSeconds(kLeftBehindTime);
  if (!level) co_return;
  level->gameObject()->SetActive(false);
  // Nothing comes back to a level behind the car: its content goes, or every level played
  // would keep its roads, navigation and stage objects for the rest of the session.
  level->ReleaseContent();
  // Once the content is gone (destroyed at the frame's end, its GPU copies collected within a
  // couple of seconds), the heaps give back what it held instead of keeping it for good.
  co_await WaitForSeconds(kLeftBehindTime);
  ReturnFreeMemory();
}

// Appends a level built from the template. An initial one takes the number currentLevel itself;
// otherwise the number is currentLevel + levelOffset + 1, so from level 3 an offset of 0 gives
// level 4.
void LevelManager::CreateNewLevel(bool initial, int levelOffset) {
  const Template* source = levelTemplate.Get();
  if (!source) return;
  const int number = initial ? currentLevel : currentLevel + levelOffset + 1;
  GameObject* go = source->Instantiate(*gameObject()->GetScene(), Vector3(0),
                                       Quaternion(1, 0, 0, 0), transform());
  if (!go) return;
  go->SetName("Level_" + std::to_string(number));
  LevelController* level = go->GetComponent<LevelController>();
  if (auto* procedural = go->GetComponent<ProceduralLevel>()) {
    if (ProceduralManager* pm = MainManager::Find(&MainManager::proceduralManager)) {
      // The length comes from a curve over the level number, with the fraction cut off, and has to
      // be set before CreateTrack runs.
      procedural->numberOfPoints =
          static_cast<int>(pm->levelLength.Evaluate(static_cast<float>(number)));
    }
    levelList.emplace_back(level);  // the track continues from the level before this one
    procedural->CreateTrack(initial);
  } else {
    levelList.emplace_back(level);
  }
  // Must follow the append, since the colour choice takes the last but one entry as the level
  // before this one.
  if (level) AssignColorPattern(*level);
  // Only an initial level is entered at once. A level generated ahead has its stage started by
  // FinishLevel when the player reaches it.
  if (initial && level) {
    currentPitStop = PitStopOf(level, currentStage);
    if (StageController* stage = level->Stage(currentStage)) stage->Init(true);
  }
}

}  // namespace scrap

namespace scrap {

namespace {
// Bounds the search for a different fog colour, which could never succeed if every pattern shared
// the previous level's colour.
constexpr int kMaxPatternRedraws = 1001;
constexpr const char* kWorkingSkyName = "Mat_LerpingSky";

}  // namespace

// Runs after the levels are created, because a generated level gets its sky and fog only then. A
// current number beyond the list means the generated level at its end.
void LevelManager::PrepareSkybox() {
  const LevelController* level = nullptr;
  if (currentLevel >= 0 && currentLevel < static_cast<int>(levelList.size())) {
    level = levelList[static_cast<size_t>(currentLevel)].Get();
  } else if (!levelList.empty()) {
    level = levelList.back().Get();
  }
  if (!level || !level->skybox) return;
  // BlendSky writes into this copy, so the level's own material keeps its colours for later
  // blends.
  newSky = std::make_shared<Material>(*level->skybox);
  newSky->name = kWorkingSkyName;
  RenderSettings::SetSkybox(newSky);
  RenderSettings::SetFogColor(level->fogColor);
}

void LevelManager::AssignColorPattern(LevelController& level) {
  ProceduralManager* procedural = MainManager::Find(&MainManager::proceduralManager);
  if (!procedural || procedural->colorPatterns.empty()) return;
  const auto& patterns = procedural->colorPatterns;
  const int count = static_cast<int>(patterns.size());
  // The level being coloured is already the last entry. If the one before it is the empty
  // placeholder, there is nothing to differ from and the first draw stands.
  const LevelController* before =
      levelList.size() >= 2 ? levelList[levelList.size() - 2].Get() : nullptr;
  int i = Random::Range(0, count);
  for (int draw = 0; before && draw < kMaxPatternRedraws &&
                     SameColor(patterns[static_cast<size_t>(i)].fogColor, before->fogColor);
       ++draw) {
    i = Random::Range(0, count);
  }
  level.skybox = patterns[static_cast<size_t>(i)].material;
  level.fogColor = patterns[static_cast<size_t>(i)].fogColor;
}

// The fog takes its new colour at once, while the sky follows gradually through a sequence that is
// started only if this object is active.
void LevelManager::ChangeSkybox(std::shared_ptr<Material> matFrom, std::shared_ptr<Material> matTo,
                                const Color& fogColor) {
  lerper = 0.0f;
  RenderSettings::SetFogColor(fogColor);
  if (gameObject()->ActiveInHierarchy())
    StartSequence(BlendSky(std::move(matFrom), std::move(matTo)));
}

Sequence LevelManager::BlendSky(std::shared_ptr<Material> from, std::shared_ptr<Material> to) {
  while (lerper < 1.0f) {
    if (newSky && from && to) {
      const float t = math::Clamp01(lerper);
      for (const char* property : {"_SkyColor2", "_SkyColor3"}) {
        newSky->SetColor(property, Lerp(from->GetColor(property), to->GetColor(property), t));
      }
    }
    // Progress is a fraction of the change time: with 2 seconds, a frame of 0.02 seconds adds
    // 0.01, so the blend takes about 100 frames.
    lerper += Time::DeltaTime() / skyboxChangeTime;
    co_await NextFrame();
  }
}

}  // namespace scrap
