#include "platform/anim/AnimatorSystem.h"

#include "platform/anim/Animator.h"
#include "platform/engine/Scene.h"

namespace scrap {

AnimatorSystem* AnimatorSystem::Of(Scene* scene) {
  if (!scene) return nullptr;
  if (auto* s = scene->GetSubsystem<AnimatorSystem>()) return s;
  return scene->AddSubsystem<AnimatorSystem>();
}

void AnimatorSystem::OnAnimate(float deltaTime) {
  // An event handler may disable animators (its own or others): Remove keeps the cursor on
  // the next one to run.
  for (cursor_ = 0; cursor_ < animators_.size(); ++cursor_) animators_[cursor_]->Advance(deltaTime);
  cursor_ = 0;
}

void AnimatorSystem::Add(Animator* animator) {
  for (Animator* a : animators_) {
    if (a == animator) return;
  }
  animators_.push_back(animator);
}

void AnimatorSystem::Remove(Animator* animator) {
  for (size_t i = 0; i < animators_.size(); ++i) {
    if (animators_[i] != animator) continue;
    animators_.erase(animators_.begin() + static_cast<std::ptrdiff_t>(i));
    if (i <= cursor_) --cursor_;  // wraps below zero and back with the loop's ++
    return;
  }
}

}  // namespace scrap
