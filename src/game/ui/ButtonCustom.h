// A control that runs a list of named game actions the moment it is pressed.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Engine.h"
#include "platform/UI.h"

namespace scrap {

/// The named game actions a control can run, as "Component.Method" ("LevelManager.StartLevel").
/// Each action reaches its component through MainManager's registry when it runs, so a name
/// never holds a stale pointer. The built-in names are one code table for every scene; names
/// registered while a scene exists belong to that scene and go with it.
class UiActions {
 public:
  using Action = std::function<void()>;
  /// Adds or replaces the action under name in the current scene (before any scene exists,
  /// from a static registrar: in the built-in table).
  static void Register(std::string name, Action action);
  /// The action under name (the scene's own first, then the built-ins), or null.
  static const Action* Find(std::string_view name);
  /// Every registered name, sorted (for error messages).
  static std::vector<std::string> Names();
};

/// On pointer press (any button, no release needed) runs its action list in order. Content:
/// {"type": "ButtonCustom", "action": ["LevelManager.StartLevel"]}; an unknown name is a
/// content error.
class ButtonCustom : public Component {
 public:
  std::vector<std::string> action;

  void Load(ContentReader& reader) override;
  void OnPointerDown(const PointerEventData& data) override;
  /// Runs the action list as a press would.
  void Invoke();
};

}  // namespace scrap
