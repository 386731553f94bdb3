// The level progress bar: "LEVEL n", how far the car has come through the level's three
// stages, and one check mark per stage.
#pragma once

#include <vector>

#include "platform/Engine.h"
#include "platform/Spline.h"
#include "platform/UI.h"

namespace scrap {

class LevelManager;

/// One, on the progress bar's canvas object. Stores itself in UIManager's progressBar before
/// its first frame.
class ProgressBar : public Component {
 public:
  Ref<Image> fillImg;
  /// Entry s belongs to stage s (entry 0 unused); each mark's child 0 is its tick.
  std::vector<Ref<Image>> marks;
  Ref<TextLabel> levelText;
  Color grayColor{0.5f, 0.5f, 0.5f, 1.0f};
  Color checkedColor{0.2f, 0.8f, 0.3f, 1.0f};
  Ref<CanvasGroup> canvasGroup;
  Ref<LevelManager> levelManager;
  float currentFill = 0.0f;
  bool stopBar = false;
  Ref<SplineComputer> splineComp;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  /// Level text, fill, and the marks of the stages already passed.
  void SetupLevelBar();
  void ShowBar();
  /// Ticks the current stage's mark with a colour tween and a punch.
  void CheckMark();
  /// Marks grey, ticks hidden, fill 0.
  void ResetBar();
  /// Straight-line distance from the stage spline's first point to the car, over the distance
  /// from its first to its last point (not clamped).
  float GetPercentRemaining() const;
  /// Recomputes currentFill from the current stage and spline.
  void UpdateFillAmount();
  void UpdateLevelText();
  /// On OnLevelChange: hide, then reset.
  void LevelFinished();
  /// On OnLevelEnd: a checkpoint hides the bar.
  void StageFinished();

 private:
  bool subscribed_ = false;
  bool resetPending_ = false;  // a level change is fading the bar out; its end resets the marks
  int dumpHook_ = 0;
  int marksHook_ = 0;
};

}  // namespace scrap
