// The player's place in the endless road: current level and stage, the list of level objects,
// and saving and restoring that place.
#pragma once

#include <utility>
#include <vector>

#include "platform/Engine.h"
#include "platform/Render.h"
#include "platform/Spline.h"

namespace scrap {

class LevelController;
class PitStop;

/// One per scene; every level object is a child of its transform. Registers itself as
/// MainManager's levelManager at creation.
class LevelManager : public Component {
 public:
  /// Every level has three stages; the third ends the level.
  static constexpr int kLastStage = 3;

  int currentLevel = 0;
  int currentStage = 0;
  /// Level objects by level number; entry 0 is empty.
  std::vector<Ref<LevelController>> levelList;
  float skyboxChangeTime = 2.0f;
  float carBaseY = 2.26f;
  Ref<Transform> checkPoint;
  TemplateRef levelTemplate;
  /// The pit stop at the start of the current stage.
  Ref<PitStop> currentPitStop;
  /// What is placed at the checkpoint when no car is registered (the car registers itself).
  Ref<Transform> car;
  /// The working sky: a copy of the current level's sky whose two gradient colours blend.
  std::shared_ptr<Material> newSky;
  float lerper = 0.0f;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// The start control: starts the attempt unless modules hang loose from the core.
  void StartLevel();
  /// The restart controls: the car goes back to the current pit stop and the stage restarts.
  void RestartLevel();
  /// At every pit stop arrival: advance stage and level, keep the next level in existence.
  void FinishLevel();
  /// Shifts every level back along z so the current pit stop stands at z = 0.
  void OffsetLevels();
  void MoveCheckPoint();
  void TeleportCar(bool preserveY);
  void InitialTeleport();
  /// Generates a level from the template and appends it to the list.
  void CreateNewLevel(bool initial, int levelOffset);
  /// The pit stop of a stage of a level, or null.
  static PitStop* PitStopOf(const LevelController* level, int stage);
  /// The car's transform: the registered car's, else the car field.
  Transform* CarTransform() const;

  /// (next level number, next stage number).
  std::pair<int, int> GetNextLevel() const;
  /// The entry that is the current level (see the list rules), or null.
  LevelController* CurrentLevelController() const;
  /// The track spline of the current stage, or null.
  SplineComputer* GetCurrentSpline() const;
  void SaveLevel();
  /// Reads level and stage (0 means level 1, stage 1; out-of-range values start at the nearest
  /// valid place) and puts only the current and the next level in play.
  void LoadLevel();

  /// Makes a copy of the current level's sky the scene's sky, with that level's fog.
  void PrepareSkybox();
  /// Gives a generated level a random colour pattern whose fog differs from the level before.
  void AssignColorPattern(LevelController& level);
  /// Fog switches at once; the working sky's two gradient colours blend over skyboxChangeTime.
  void ChangeSkybox(std::shared_ptr<Material> matFrom, std::shared_ptr<Material> matTo,
                    const Color& fogColor);

 private:
  void CollectLevels();
  bool nextLevelPending_ = false;
  std::vector<int> scriptHooks_;  // loaded on a generated level, the next one not made yet
  Sequence DisablePreviousLevel(Ref<LevelController> level);
  Sequence CreateNextLevelLater();
  Sequence BlendSky(std::shared_ptr<Material> from, std::shared_ptr<Material> to);
};

}  // namespace scrap
