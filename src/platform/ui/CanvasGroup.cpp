/*
 * Loads a group's switches and decides whether controls on an object may be used, by walking from
 * it up through its parents.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"
#include "platform/engine/GameObject.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(CanvasGroup);

void CanvasGroup::Load(ContentReader& reader) {
  reader.Read("alpha", alpha);
  reader.Read("interactable", interactable);
  reader.Read("blocksRaycasts", blocksRaycasts);
  reader.Read("ignoreParentGroups", ignoreParentGroups);
}

bool CanvasGroup::IsInteractable(const GameObject* object) {
  for (const Transform* t = object ? object->transform() : nullptr; t; t = t->Parent()) {
    if (auto* g = t->gameObject()->GetComponent<CanvasGroup>(); g && g->Enabled()) {
      // Tested before ignoreParentGroups, so a group that cuts off those above still obeys its own
      // switch.
      if (!g->interactable) return false;
      if (g->ignoreParentGroups) return true;
    }
  }
  return true;
}

}  // namespace scrap
