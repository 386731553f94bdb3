#include "platform/ui/Button.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(Button);

void Button::Load(ContentReader& reader) {
  reader.Read("interactable", interactable);
}

// Taking the press makes the button the press holder, so a release over its label clicks it.
void Button::OnPointerDown(const PointerEventData&) {}

void Button::OnPointerClick(const PointerEventData&) {
  Click();
}

bool Button::IsInteractable() const {
  return interactable && IsActiveAndEnabled() && CanvasGroup::IsInteractable(gameObject());
}

void Button::Click() {
  if (!IsInteractable()) return;
  // A handler may add or clear handlers; run the ones present at the click.
  std::vector<std::function<void()>> run = handlers_;
  for (auto& h : run) h();
}

}  // namespace scrap
