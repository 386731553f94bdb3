// The interface of a component that takes its object's animation events.
#pragma once

#include <string_view>

namespace scrap {

/// Derive a component from this (as well as from Component) to hear the events of the clips
/// the animator on the same object plays.
class AnimationEventReceiver {
 public:
  virtual ~AnimationEventReceiver() = default;
  virtual void OnAnimationEvent(std::string_view function) = 0;
};

}  // namespace scrap
