// The tutorial: one guided step at a time, each started where the flow reaches it and stopped
// by the action it teaches.
#pragma once

#include <vector>

#include "game/core/GameTypes.h"
#include "game/garage/GarageTypes.h"
#include "platform/Engine.h"
#include "platform/Tween.h"

namespace scrap {

class Animator;
class Image;
class CanvasGroup;

/// An install lesson: the item it teaches and the mount it goes on. The hand travels from the
/// item's inventory tile to the first slot of the grid open to that mount.
struct TutorialLesson {
  TutorType step = TutorType::InstallEngine;
  int itemId = 0;
  MountType mount = MountType::None;
};
template <>
struct ContentValue<TutorialLesson> {
  static void Parse(ContentReader& r, const nlohmann::json& v, TutorialLesson& out);
};

/// One per scene; registers itself as MainManager's tutorialManager at creation. While no
/// scene has one, callers find none and skip their calls. The calls are virtual so a test can
/// stand in a recording tutorial.
class TutorialManager : public Component {
 public:
  /// The hand of the upgrade step, moved by tweens from the bumper's tile to the upgrade button.
  Ref<Image> handImage;
  /// The hand-pointer overlay; bool parameters "InstallEngine", "InstallBumper", "TapToUse",
  /// "InstallMissile" show their step's pointing hand.
  Ref<Animator> anim;
  /// The caption of the upgrade step.
  Ref<GameObject> upgradeEquipText;
  /// The pointers over the reward cards of the choice step.
  Ref<GameObject> chooseRewardPointers;
  /// Every step has been taken: every start and stop is ignored. Read at load.
  bool tutorialCompleted = false;
  /// The install lessons (engine, bumper, missile launcher).
  std::vector<TutorialLesson> lessons;
  /// The button the tap lesson teaches: the lesson starts only while it is shown, and the hand
  /// holds over it.
  AbilityType tapAbility = AbilityType::Turret;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void OnDestroy() override;

  virtual void StartTutorial(TutorType step);
  virtual void StopTutorial(TutorType step);
  /// A step is on screen.
  virtual bool TutorialActive() const;
  /// Every step has been taken.
  virtual bool TutorialCompleted() const;
  /// The step on screen; All while none is.
  TutorType ActiveStep() const { return active_ ? step_ : TutorType::All; }
  /// The item an install lesson teaches, or -1 when there is no such lesson.
  int LessonItem(TutorType step) const;

  /// Starts the upgrade step's hand, looping from the bumper's tile to the upgrade button.
  void UpgradeEquip();
  /// On OnLevelEnd: whatever step is on screen goes.
  void DisableTutorialOnFinish();

  /// Where the hand of the step on screen points from and to, in window pixels (the same
  /// point twice for a tap); false while no hand is shown.
  bool HandPath(Vector3& from, Vector3& to) const;

 private:
  Sequence UpgradeEquipSequence();
  Sequence PointSequence(TutorType step);
  void SetPointer(const char* parameter, bool on);
  void StopStep(TutorType step);
  /// Loops the hand from one point to another (window pixels): appear, travel, fade.
  void LoopHand(const Vector3& from, const Vector3& to);
  void HideHand();
  /// What travels along the hand's path: the pointer overlay, else the hand image itself.
  Transform* HandMover() const;
  const TutorialLesson* LessonOf(TutorType step) const;

  bool active_ = false;
  TutorType step_ = TutorType::All;
  TweenSequence upgradeSequence_;
  bool handShown_ = false;
  Vector3 handFrom_{0}, handTo_{0};
  bool subscribed_ = false;
  int dumpHook_ = 0;
};

}  // namespace scrap
