#include "game/ui/ButtonCustom.h"

#include <algorithm>
#include <map>

#include "game/core/LevelManager.h"
#include "game/core/MainManager.h"
#include "game/ui/MoneyManager.h"
#include "game/ui/ProgressBar.h"
#include "game/ui/UIManager.h"
#include "platform/Audio.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(ButtonCustom);

namespace {
using ActionTable = std::map<std::string, UiActions::Action, std::less<>>;

// An action that calls method on the manager held in MainManager's field, when it is there.
template <class T>
UiActions::Action Call(Ref<T> MainManager::*field, void (T::*method)()) {
  return [field, method] {
    MainManager* main = MainManager::Instance();
    if (T* target = main ? (main->*field).Get() : nullptr) (target->*method)();
  };
}

void AddBuiltIns(ActionTable& t) {
  t["LevelManager.StartLevel"] = Call(&MainManager::levelManager, &LevelManager::StartLevel);
  t["LevelManager.RestartLevel"] = Call(&MainManager::levelManager, &LevelManager::RestartLevel);
  t["UIManager.ShowUpgradeMenu"] = Call(&MainManager::uiManager, &UIManager::ShowUpgradeMenu);
  t["UIManager.HideUpgradeMenu"] = Call(&MainManager::uiManager, &UIManager::HideUpgradeMenu);
  t["UIManager.ShowInfoPanel"] = Call(&MainManager::uiManager, &UIManager::ShowInfoPanel);
  t["UIManager.HideInfoPanel"] = Call(&MainManager::uiManager, &UIManager::HideInfoPanel);
  t["MoneyManager.ShowMoney"] = Call(&MainManager::moneyManager, &MoneyManager::ShowMoney);
  t["ProgressBar.ShowBar"] = [] {
    UIManager* ui = MainManager::Find(&MainManager::uiManager);
    if (ProgressBar* bar = ui ? ui->progressBar.Get() : nullptr) bar->ShowBar();
  };
}

// The names every scene knows: code only, each reaching its manager through the current
// scene's registry when it runs, so the table holds no state of any scene.
ActionTable& BuiltIns() {
  // Built on first use, so other files' static registrations may come in any order.
  static ActionTable table = [] {
    ActionTable t;
    AddBuiltIns(t);
    return t;
  }();
  return table;
}

// Actions registered while a scene exists belong to it.
struct SceneActions : SceneState {
  ActionTable table;
};
}  // namespace

void UiActions::Register(std::string name, Action action) {
  if (Scene* scene = Scene::Current()) {
    scene->State<SceneActions>().table[std::move(name)] = std::move(action);
  } else {
    BuiltIns()[std::move(name)] = std::move(action);
  }
}

const UiActions::Action* UiActions::Find(std::string_view name) {
  if (Scene* scene = Scene::Current()) {
    if (SceneActions* own = scene->FindState<SceneActions>()) {
      if (auto it = own->table.find(name); it != own->table.end()) return &it->second;
    }
  }
  auto& t = BuiltIns();
  auto it = t.find(name);
  return it == t.end() ? nullptr : &it->second;
}

std::vector<std::string> UiActions::Names() {
  std::vector<std::string> names;
  for (const auto& [name, fn] : BuiltIns()) names.push_back(name);
  if (Scene* scene = Scene::Current()) {
    if (SceneActions* own = scene->FindState<SceneActions>()) {
      for (const auto& [name, fn] : own->table) {
        if (!BuiltIns().contains(name)) names.push_back(name);
      }
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

void ButtonCustom::Load(ContentReader& r) {
  r.Read("action", action);
  for (const std::string& name : action) {
    if (UiActions::Find(name)) continue;
    std::string known;
    for (const std::string& n : UiActions::Names()) known += (known.empty() ? "" : ", ") + n;
    r.Fail("unknown action \"" + name + "\" (known: " + known + ")");
  }
}

void ButtonCustom::OnPointerDown(const PointerEventData&) {
  Audio::Play("ui_tap");
  Invoke();
}

void ButtonCustom::Invoke() {
  // Copied: an action may reconfigure or destroy this control.
  const std::vector<std::string> list = action;
  for (const std::string& name : list) {
    if (const UiActions::Action* fn = UiActions::Find(name)) (*fn)();
  }
}

}  // namespace scrap
