// A fade and input switch over a whole UI subtree.
#pragma once

#include "platform/engine/Component.h"
#include "platform/ui/UiRoles.h"

namespace scrap {

class GameObject;

/// Multiplies the alpha of every graphic below it; blocksRaycasts false lets the pointer pass
/// through the subtree to whatever lies beneath; interactable false disables its buttons.
class CanvasGroup : public Component {
 public:
  CanvasGroup() { uiRoles_ |= ui_roles::kCanvasGroup; }
  void Load(ContentReader& reader) override;

  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  /// Stops the alpha and switches of groups above from reaching this subtree.
  bool ignoreParentGroups = false;

  /// Whether every enabled group above (and on) object lets its controls be used.
  static bool IsInteractable(const GameObject* object);
};

}  // namespace scrap
