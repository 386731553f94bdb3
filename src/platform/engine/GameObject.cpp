/*
 * Keeps an object's effective active state in step with its own flag, its parent and whether it is
 * live, and the scene's root list in step with reparenting. SetActive and OnParentChanged both end
 * in RefreshActive, which hands the scene a change only when the wanted state differs from the
 * current one.
 */
#include "platform/engine/GameObject.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace scrap {

GameObject::GameObject(Scene* scene, std::string name)
    : scene_(scene), name_(std::move(name)), transform_(this) {}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Error("Layer " + std::to_string(layer) + " is outside 0-31 on " + name_);
    return;
  }
  layer_ = layer;
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->gameObject_ = this;
  components_.push_back(std::move(component));
  // Must come before AwakeAndEnable: a remembered null for this type would hide the new component
  // from GetComponent while it wakes.
  ForgetLookups();
  if (live_ && activeInHierarchy_) scene_->AwakeAndEnable(c);
  return c;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive(true);
}

void GameObject::RefreshActive(bool) {
  const Transform* parent = transform_.Parent();
  // The parent's flag already covers its own ancestors, so one level is enough.
  bool desired = live_ && activeSelf_ && (!parent || parent->gameObject()->activeInHierarchy_);
  if (desired == activeInHierarchy_) return;
  if (desired) {
    scene_->ActivateTree(this, false);
  } else {
    scene_->DeactivateTree(this);
  }
}

void GameObject::OnParentChanged(bool wasRoot, bool) {
  bool isRoot = transform_.Parent() == nullptr;
  if (!live_) return;  // staged objects are not in the scene's root list yet
  if (wasRoot && !isRoot) scene_->RemoveRoot(this);
  if (!wasRoot && isRoot) scene_->AddRoot(this);
  RefreshActive(true);
}

int GameObject::RootIndex() const {
  auto& roots = scene_->Roots();
  auto it = std::find(roots.begin(), roots.end(), this);
  return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
}

void GameObject::SetRootIndex(int index) {
  auto& roots = scene_->MutableRoots();
  auto it = std::find(roots.begin(), roots.end(), this);
  if (it == roots.end()) return;
  roots.erase(it);
  // Clamped after the erase, against the remaining count: with three roots, index 5 becomes 2, the
  // end.
  index = std::clamp(index, 0, static_cast<int>(roots.size()));
  roots.insert(roots.begin() + index, this);
}

void SetActiveObject(Component* c, bool active) {
  if (c) c->gameObject()->SetActive(active);
}

}  // namespace scrap
