// A horizontal slider: a value between a minimum and a maximum that a press or a drag along the
// control sets, shown by a fill and a handle.
#pragma once

#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace scrap {

class RectTransform;

/// The value runs from minValue at the left edge of this object's rectangle to maxValue at its
/// right edge. The fill's right anchor and the handle's anchors follow the value.
class Slider : public Component {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  /// Values snap to whole numbers.
  bool wholeNumbers = false;
  bool interactable = true;
  /// Stretched from its left anchor to the value's place.
  Ref<RectTransform> fillRect;
  /// Anchored at the value's place.
  Ref<RectTransform> handleRect;

  void Load(ContentReader& reader) override;
  void OnEnable() override;
  void OnPointerDown(const PointerEventData& data) override;
  void OnBeginDrag(const PointerEventData& data) override;
  void OnDrag(const PointerEventData& data) override;

  float Value() const { return value_; }
  /// Clamps (and snaps) the value, moves fill and handle, and tells the listeners if it changed.
  void SetValue(float value);
  /// The value's place between minimum (0) and maximum (1).
  float NormalizedValue() const;
  /// Handlers run with the new value, in the order they were added.
  void AddListener(std::function<void(float)> handler) { handlers_.push_back(std::move(handler)); }

 private:
  float Constrain(float value) const;
  void SetFromPointer(const PointerEventData& data);
  void UpdateVisuals();

  float value_ = 0.0f;
  std::vector<std::function<void(float)>> handlers_;
};

}  // namespace scrap
