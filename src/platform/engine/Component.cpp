/*
 * Ties a component to its owner's scene: enable changes and timed sequences are forwarded there,
 * while the type name comes from the registry and is cached. The component itself keeps only its
 * switch and flags.
 */
#include "platform/engine/Component.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace scrap {

Component::~Component() = default;

Transform* Component::transform() const {
  return gameObject_ ? gameObject_->transform() : nullptr;
}

void Component::SetEnabled(bool enabled) {
  // The switch is stored even when the scene is not told: without an owner, on an inactive object
  // or before kAwake is set, only enabled_ changes.
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!gameObject_ || !gameObject_->ActiveInHierarchy() || !(flags_ & kAwake)) return;
  Scene* scene = gameObject_->GetScene();
  if (enabled) {
    scene->EnableComponent(this);
  } else {
    scene->DisableComponent(this);
  }
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && gameObject_ && gameObject_->ActiveInHierarchy();
}

const std::string& Component::TypeName() const {
  static const std::string unnamed = "Component";
  // A failed lookup leaves the cache null, so it is repeated on the next call.
  if (!typeName_) typeName_ = ComponentRegistry::NameOf(*this);
  return typeName_ ? *typeName_ : unnamed;
}

void Component::Load(ContentReader&) {}

SequenceHandle Component::StartSequence(Sequence sequence) {
  if (!gameObject_ || !gameObject_->ActiveInHierarchy()) {
    Log::Warning("A timed sequence was not started: " + gameObject_->Name() + " is inactive");
    return {};
  }
  return gameObject_->GetScene()->Sequences().Start(this, std::move(sequence));
}

void Component::StopSequence(SequenceHandle handle) {
  if (gameObject_) gameObject_->GetScene()->Sequences().Stop(handle);
}

void Component::StopAllSequences() {
  if (gameObject_ && firstSequence_) gameObject_->GetScene()->Sequences().StopAll(this);
}

}  // namespace scrap
