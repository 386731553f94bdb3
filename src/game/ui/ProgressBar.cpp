/*
 * Works out how full the level bar is from the car's distance along the current stage's spline,
 * and runs the bar's fades and check marks at stage and level ends. Update refreshes the fill
 * until stopBar freezes it; SetupLevelBar, ShowBar and ResetBar release it again. When a level
 * ends, LevelFinished fades the bar out and leaves the reset of the marks to the end of that fade.
 * Meanwhile resetPending_ tells ShowBar and StageFinished that this reset is still owed.
 */
#include "game/ui/ProgressBar.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "game/core/EventManager.h"
#include "game/core/LevelManager.h"
#include "game/core/MainManager.h"
#include "game/ui/UIManager.h"
#include "platform/Tween.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(ProgressBar);

namespace {
constexpr float kStageShare = 0.33f;  // each stage's start on the bar, rounded (not a third)
constexpr float kStages = 3.0f;
constexpr float kBarFadeTime = 0.5f;
constexpr float kMarkColorTime = 0.5f;
constexpr float kMarkPunch = 0.4f;
constexpr float kMarkPunchTime = 0.25f;
constexpr int kMarkPunchVibrations = 6;
constexpr float kMarkPunchElasticity = 1.0f;

// A null mark, or one without a child, is left alone.
void ShowTick(Image* mark, bool shown) {
  if (mark && mark->transform()->ChildCount() > 0) {
    mark->transform()->GetChild(0)->gameObject()->SetActive(shown);
  }
}
}  // namespace

void ProgressBar::Load(ContentReader& r) {
  r.Read("fillImg", fillImg);
  r.Read("marks", marks);
  r.Read("levelText", levelText);
  r.Read("grayColor", grayColor);
  r.Read("checkedColor", checkedColor);
}

void ProgressBar::Awake() {
  Ref<ProgressBar> self(this);
  // The hooks hold a Ref and test it on each call, so a dump taken without a live bar gives 0 or
  // an empty list.
  dumpHook_ = ScriptHooks::AddDump("progress", [self] { return self ? self->currentFill : 0.0f; });
  // What the player sees of the marks: per stage from 1, whether its tick shows.
  marksHook_ = ScriptHooks::AddDump("progressMarks", [self] {
    nlohmann::json ticks = nlohmann::json::array();
    if (ProgressBar* bar = self.Get()) {
      for (size_t s = 1; s < bar->marks.size(); ++s) {
        const Image* mark = bar->marks[s].Get();
        ticks.push_back(mark && mark->transform()->ChildCount() > 0 &&
                        mark->transform()->GetChild(0)->gameObject()->ActiveInHierarchy());
      }
    }
    return ticks;
  });
}

void ProgressBar::Start() {
  canvasGroup = gameObject()->GetComponent<CanvasGroup>();
  if (MainManager* main = MainManager::Instance()) {
    levelManager = main->levelManager;
    if (UIManager* ui = main->uiManager.Get()) ui->progressBar = this;
  }
  // After the level manager's creation-time handler, so StageFinished sees the advanced stage.
  EventManager::OnLevelChange += GameAction::Bind(this, &ProgressBar::LevelFinished);
  EventManager::OnLevelEnd += GameAction::Bind(this, &ProgressBar::StageFinished);
  subscribed_ = true;
}

void ProgressBar::OnDestroy() {
  // Start may never have run, so the handlers are removed only if they were added.
  if (subscribed_) {
    EventManager::OnLevelChange -= GameAction::Bind(this, &ProgressBar::LevelFinished);
    EventManager::OnLevelEnd -= GameAction::Bind(this, &ProgressBar::StageFinished);
    subscribed_ = false;
  }
  if (dumpHook_) ScriptHooks::Remove(dumpHook_);
  if (marksHook_) ScriptHooks::Remove(marksHook_);
  dumpHook_ = 0;
  marksHook_ = 0;
}

void ProgressBar::Update() {
  const LevelManager* level = levelManager.Get();
  // Fetched before the stopBar test, so splineComp follows the level even while the fill is
  // frozen.
  splineComp = level ? level->GetCurrentSpline() : nullptr;
  if (stopBar) return;
  if (splineComp) UpdateFillAmount();
  if (Image* fill = fillImg.Get()) fill->fillAmount = currentFill;
}

// The value rises as the car moves on: 30 units from the first point, with the ends 120 apart,
// gives 0.25. It can pass 1 when the car is farther from the start than the last point is.
float ProgressBar::GetPercentRemaining() const {
  const LevelManager* level = levelManager.Get();
  const SplineComputer* spline = splineComp.Get();
  if (!spline && level) spline = level->GetCurrentSpline();
  const Transform* car = level ? level->CarTransform() : nullptr;
  if (!spline || !car || spline->PointCount() < 2) return 0.0f;
  const Vector3 first = spline->GetPointPosition(0);
  const Vector3 last = spline->GetPointPosition(spline->PointCount() - 1);
  const float length = glm::length(last - first);
  // A spline whose ends meet has no way through it; it counts as not started.
  if (length <= 0.0f) return 0.0f;
  return glm::length(car->Position() - first) / length;
}

void ProgressBar::UpdateFillAmount() {
  const LevelManager* level = levelManager.Get();
  const int stage = level ? level->currentStage : 1;
  // Stage 2 at half way gives 0.5 / 3 + 1 * 0.33, about 0.497. The clamp catches a car beyond the
  // last point of the final stage.
  const float fill = GetPercentRemaining() / kStages + static_cast<float>(stage - 1) * kStageShare;
  currentFill = std::clamp(fill, 0.0f, 1.0f);
}

void ProgressBar::UpdateLevelText() {
  const LevelManager* level = levelManager.Get();
  if (TextLabel* label = levelText.Get()) {
    label->SetText("LEVEL " + std::to_string(level ? level->currentLevel : 1));
  }
}

void ProgressBar::SetupLevelBar() {
  UpdateLevelText();
  UpdateFillAmount();
  if (Image* fill = fillImg.Get()) fill->fillAmount = currentFill;
  stopBar = false;
  const LevelManager* level = levelManager.Get();
  const int stage = level ? level->currentStage : 1;
  // On stage 3 this ticks marks 1 and 2 at once, without the tween CheckMark uses; the current
  // stage's mark stays as it is.
  for (int s = 1; s < stage && s < static_cast<int>(marks.size()); ++s) {
    if (Image* mark = marks[static_cast<size_t>(s)].Get()) {
      mark->color = checkedColor;
      ShowTick(mark, true);
    }
  }
}

void ProgressBar::ShowBar() {
  // Shown again before the level-change fade finished: the new level still starts grey.
  if (resetPending_) ResetBar();
  if (CanvasGroup* group = canvasGroup.Get()) {
    // Killing the fade-out also drops its completion step, which is why a pending reset has to run
    // first.
    Tweens::Kill(group, false);
    Tweens::Fade(group, 1.0f, kBarFadeTime);
  }
  stopBar = false;
}

// Reads the current stage, so it must be called before the level manager moves on to the next one.
// Without a level manager the stage counts as 0 and nothing is ticked.
void ProgressBar::CheckMark() {
  const LevelManager* level = levelManager.Get();
  const int stage = level ? level->currentStage : 0;
  if (stage < 1 || stage >= static_cast<int>(marks.size())) return;
  Image* mark = marks[static_cast<size_t>(stage)].Get();
  if (!mark) return;
  Tweens::Color(mark, checkedColor, kMarkColorTime);
  Tweens::PunchScale(mark->transform(), Vector3(kMarkPunch), kMarkPunchTime, kMarkPunchVibrations,
                     kMarkPunchElasticity);
  ShowTick(mark, true);
}

void ProgressBar::ResetBar() {
  for (size_t s = 1; s < marks.size(); ++s) {
    if (Image* mark = marks[s].Get()) {
      // A colour tween still running from CheckMark would overwrite the grey set here.
      Tweens::Kill(mark, false);
      mark->color = grayColor;
      ShowTick(mark, false);
    }
  }
  currentFill = 0.0f;
  UpdateLevelText();
  stopBar = false;
  resetPending_ = false;
}

void ProgressBar::LevelFinished() {
  stopBar = true;
  resetPending_ = true;
  CanvasGroup* group = canvasGroup.Get();
  // With no group there is no fade whose end could do the reset, so it happens now.
  if (!group) {
    ResetBar();
    return;
  }
  Tweens::Kill(group, false);
  Ref<ProgressBar> self(this);
  Tweens::Fade(group, 0.0f, kBarFadeTime).OnComplete([self] {
    if (ProgressBar* bar = self.Get()) bar->ResetBar();
  });
}

void ProgressBar::StageFinished() {
  const LevelManager* level = levelManager.Get();
  // Stage 1 here means the level itself has just ended, and LevelFinished deals with that; only a
  // move to a later stage hides the bar below.
  if (!level || level->currentStage == 1) return;
  stopBar = true;
  // A level change of the same stage end (every stage of level 1) is already fading the bar
  // out, and its end resets the marks; killing that fade would leave them ticked.
  if (resetPending_) return;
  if (CanvasGroup* group = canvasGroup.Get()) {
    Tweens::Kill(group, false);
    Tweens::Fade(group, 0.0f, kBarFadeTime);
  }
}

}  // namespace scrap
