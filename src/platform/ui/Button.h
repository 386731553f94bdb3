// A pressable control that runs its click handlers.
#pragma once

#include <functional>
#include <vector>

#include "platform/engine/Component.h"

namespace scrap {

/// Runs its handlers on a click (press and release over it without a drag) while it, its
/// object and every canvas group above are interactable. It takes the press, so the click is
/// its even when a child label or icon was hit.
class Button : public Component {
 public:
  void Load(ContentReader& reader) override;
  void OnPointerDown(const PointerEventData& data) override;
  void OnPointerClick(const PointerEventData& data) override;

  bool interactable = true;

  /// Adds a click handler; handlers run in the order they were added.
  void AddListener(std::function<void()> handler) { handlers_.push_back(std::move(handler)); }
  void RemoveAllListeners() { handlers_.clear(); }
  /// Whether a click would run the handlers now.
  bool IsInteractable() const;
  /// Runs the handlers as a click would (when interactable).
  void Click();

 private:
  std::vector<std::function<void()>> handlers_;
};

}  // namespace scrap
