// The scene's list of enabled animators, advanced in the frame's animation phase.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/engine/Subsystem.h"

namespace scrap {

class Animator;
class Scene;

/// Added to a scene when its first animator is enabled. Runs before the render world's
/// animation phase, so particles and skinned meshes see this frame's poses.
class AnimatorSystem : public Subsystem {
 public:
  static AnimatorSystem* Of(Scene* scene);
  int Order() const override { return 40; }
  void OnAnimate(float deltaTime) override;

  void Add(Animator* animator);
  void Remove(Animator* animator);
  const std::vector<Animator*>& Animators() const { return animators_; }

 private:
  std::vector<Animator*> animators_;
  std::size_t cursor_ = 0;  // the animator being advanced (removals during the loop keep it right)
};

}  // namespace scrap
