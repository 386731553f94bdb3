#include "game/core/EventManager.h"

#include <array>

namespace scrap {

SCRAP_REGISTER_COMPONENT(EventManager);

namespace {
// The scene's handler lists, one per event; they go with the scene.
struct GameEvents : SceneState {
  std::array<GameEvent, EventManager::kEventCount> lists;
};
}  // namespace

GameEvent* SceneEvent::List() const {
  Scene* scene = Scene::Current();
  return scene ? &scene->State<GameEvents>().lists[static_cast<size_t>(index_)] : nullptr;
}

void SceneEvent::Raise() const {
  if (const GameEvent* e = List()) e->Raise();
}

void SceneEvent::Subscribe(const GameAction& h) const {
  if (GameEvent* e = List()) e->Subscribe(h);
}

void SceneEvent::Unsubscribe(const GameAction& h) const {
  if (GameEvent* e = List()) e->Unsubscribe(h);
}

int SceneEvent::Count() const {
  const GameEvent* e = List();
  return e ? e->Count() : 0;
}

void EventManager::Awake() {
  Scene* scene = gameObject()->GetScene();
  if (scene->SingletonOf<EventManager>()) {
    // A second bus removes only itself; its object and siblings stay.
    scene->Destroy(this);
    return;
  }
  scene->SetSingleton(this);
}

void EventManager::OnDestroy() {
  Scene* scene = gameObject()->GetScene();
  if (scene->SingletonOf<EventManager>() == this) scene->SetSingleton<EventManager>(nullptr);
}

}  // namespace scrap
