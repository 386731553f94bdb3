/*
 * Occupies MainManager's tutorial slot while alive; starting or stopping a step does nothing, and
 * both queries answer false.
 */
#include "game/tutorial/TutorialManager.h"

#include "game/core/MainManager.h"

namespace scrap {

void TutorialManager::Awake() {
  if (MainManager* main = MainManager::Instance()) main->tutorialManager = this;
}

void TutorialManager::OnDestroy() {
  MainManager* main = MainManager::Instance();
  // Cleared only by its current holder, so another manager registered since keeps the slot.
  if (main && main->tutorialManager == this) main->tutorialManager = nullptr;
}

void TutorialManager::StartTutorial(TutorType) {}
void TutorialManager::StopTutorial(TutorType) {}

bool TutorialManager::TutorialActive() const {
  return false;
}

bool TutorialManager::TutorialCompleted() const {
  return false;
}

}  // namespace scrap
