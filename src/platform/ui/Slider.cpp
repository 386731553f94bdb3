/*
 * Keeps a number within limits, sets it from the pointer and shows it by moving the anchors of two
 * other rectangles. Press, drag start and drag all lead through SetFromPointer to SetValue, which
 * constrains the value, updates the visuals and then runs the handlers. Loading sets the value
 * directly, without running handlers; OnEnable brings the visuals up to date.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(Slider);

void Slider::Load(ContentReader& reader) {
  reader.Read("minValue", minValue);
  reader.Read("maxValue", maxValue);
  reader.Read("wholeNumbers", wholeNumbers);
  reader.Read("interactable", interactable);
  reader.Read("fillRect", fillRect);
  reader.Read("handleRect", handleRect);
  // Written as a negation so that a NaN limit fails too.
  if (!(minValue <= maxValue)) reader.Fail("minValue must not be above maxValue");
  float value = value_;
  reader.Read("value", value);
  // The limits and wholeNumbers must be read before this, and a value left at its default is
  // constrained as well.
  value_ = Constrain(value);
}

void Slider::OnEnable() {
  UpdateVisuals();
}

float Slider::Constrain(float value) const {
  // clamp would let NaN through, so non-finite input becomes minValue first.
  if (!std::isfinite(value)) value = minValue;
  value = std::clamp(value, minValue, maxValue);
  return wholeNumbers ? std::round(value) : value;
}

float Slider::NormalizedValue() const {
  // Equal limits leave no range to divide by and count as 0.
  return maxValue > minValue ? (value_ - minValue) / (maxValue - minValue) : 0.0f;
}

void Slider::SetValue(float value) {
  value = Constrain(value);
  // Handlers run only on a real change, so dragging within one whole step stays silent.
  if (value == value_) return;
  value_ = value;
  UpdateVisuals();
  // A handler may add handlers; run the ones present now.
  std::vector<std::function<void(float)>> run = handlers_;
  // Passes the member, so if a handler sets another value, the ones after it receive the newer
  // number.
  for (auto& h : run) h(value_);
}

void Slider::OnPointerDown(const PointerEventData& data) {
  SetFromPointer(data);
}

// Taking the drag keeps the steps coming here wherever the finger goes.
void Slider::OnBeginDrag(const PointerEventData& data) {
  SetFromPointer(data);
}

void Slider::OnDrag(const PointerEventData& data) {
  SetFromPointer(data);
}

void Slider::SetFromPointer(const PointerEventData& data) {
  if (!interactable || !CanvasGroup::IsInteractable(gameObject())) return;
  const RectTransform* rect = gameObject()->GetComponent<RectTransform>();
  Vector2 local;
  if (!rect || !rect->ScreenToLocal(data.position, local)) return;
  const UiRect& r = rect->GetRect();
  if (r.Width() <= 0) return;
  // Dragging past either end holds the limit. With the rectangle from -100 to 100, a local x of 50
  // gives 0.75, which is 7.5 on a range of 0 to 10, or 8 with wholeNumbers.
  const float t = std::clamp((local.x - r.min.x) / r.Width(), 0.0f, 1.0f);
  SetValue(minValue + t * (maxValue - minValue));
}

void Slider::UpdateVisuals() {
  const float t = NormalizedValue();
  // Moves just the right anchor, so the fill stretches from its own left anchor.
  if (RectTransform* fill = fillRect.Get()) fill->SetAnchorMax({t, fill->AnchorMax().y});
  if (RectTransform* handle = handleRect.Get()) {
    // Both x anchors meet at t, so the handle travels without stretching in width.
    handle->SetAnchors({t, handle->AnchorMin().y}, {t, handle->AnchorMax().y});
  }
}

}  // namespace scrap
