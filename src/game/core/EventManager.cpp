#include "game/core/EventManager.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(EventManager);

GameEvent EventManager::OnRestart;
GameEvent EventManager::OnLevelStart;
GameEvent EventManager::OnLevelEnd;
GameEvent EventManager::OnLevelChange;
GameEvent EventManager::OnContinue;
GameEvent EventManager::OnPlayerDead;
GameEvent EventManager::OnModulesUpdate;
Ref<EventManager> EventManager::instance_;

void EventManager::Awake() {
  if (instance_) {
    // A second bus removes only itself; its object and siblings stay.
    gameObject()->GetScene()->Destroy(this);
    return;
  }
  instance_ = this;
}

}  // namespace scrap
