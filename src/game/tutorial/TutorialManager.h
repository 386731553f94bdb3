// The tutorial: shows one step at a time. Only the calls other subsystems make exist so far.
#pragma once

#include "game/core/GameTypes.h"
#include "platform/Engine.h"

namespace scrap {

/// One per scene; registers itself as MainManager's tutorialManager at creation. While no
/// scene has one, callers find none and skip their calls. The calls are virtual so a test can
/// stand in a recording tutorial.
class TutorialManager : public Component {
 public:
  void Awake() override;
  void OnDestroy() override;

  virtual void StartTutorial(TutorType step);
  virtual void StopTutorial(TutorType step);
  /// A step is on screen.
  virtual bool TutorialActive() const;
  /// Every step has been taken.
  virtual bool TutorialCompleted() const;
};

}  // namespace scrap
