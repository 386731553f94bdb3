/*
 * Passes the app's moves to and from the background on to the listeners registered with a scene.
 * The listener list, the background flag and the count live in that scene's state. Add and Remove
 * work on the current scene, while the Enter calls take a scene and make it current while they
 * run.
 */
#include "platform/engine/AppLifecycle.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SettingsStore.h"

namespace scrap {

namespace {
struct LifecycleState : SceneState {
  std::vector<AppLifecycleListener*> listeners;
  bool background = false;
  int count = 0;
};
}  // namespace

void AppLifecycle::Add(AppLifecycleListener* listener) {
  Scene* scene = Scene::Current();
  if (!scene || !listener) return;
  auto& list = scene->State<LifecycleState>().listeners;
  // A listener added twice is still told once, and a single Remove is enough.
  if (std::find(list.begin(), list.end(), listener) == list.end()) list.push_back(listener);
}

void AppLifecycle::Remove(AppLifecycleListener* listener) {
  Scene* scene = Scene::Current();
  if (!scene) return;
  auto& list = scene->State<LifecycleState>().listeners;
  list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}

void AppLifecycle::EnterBackground(Scene& scene) {
  // Listeners may call Add or Remove from their callbacks; with this scope those calls reach the
  // list of this scene.
  Scene::CurrentScope scope(&scene);
  LifecycleState& s = scene.State<LifecycleState>();
  if (s.background) return;
  // Set before anyone is told, so listeners already see InBackground as true and a nested report
  // returns at once.
  s.background = true;
  ++s.count;
  Log::Info("app went to the background");
  // A snapshot: a listener may disable itself (and so leave the list) while told.
  const std::vector<AppLifecycleListener*> listeners = s.listeners;
  for (AppLifecycleListener* l : listeners) {
    // The live list decides: a listener removed by an earlier one is skipped without touching its
    // pointer, and one added meanwhile waits for the next report.
    if (std::find(s.listeners.begin(), s.listeners.end(), l) != s.listeners.end())
      l->OnAppBackground();
  }
  if (SettingsStore* store = scene.GetSubsystem<SettingsStore>()) store->Save();
}

void AppLifecycle::EnterForeground(Scene& scene) {
  Scene::CurrentScope scope(&scene);
  LifecycleState& s = scene.State<LifecycleState>();
  if (!s.background) return;
  s.background = false;
  const std::vector<AppLifecycleListener*> listeners = s.listeners;
  for (AppLifecycleListener* l : listeners) {
    if (std::find(s.listeners.begin(), s.listeners.end(), l) != s.listeners.end())
      l->OnAppForeground();
  }
}

bool AppLifecycle::InBackground(Scene& scene) {
  return scene.State<LifecycleState>().background;
}

int AppLifecycle::BackgroundCount(Scene& scene) {
  return scene.State<LifecycleState>().count;
}

}  // namespace scrap
