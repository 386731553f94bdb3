/*
 * Keeps each node's pose as local values and derives the world matrix and world rotation from them
 * on demand. A setter writes local values and calls MarkDirty, which flags the subtree; the next
 * world read goes through UpdateWorld, which brings the parent up to date first. World setters
 * convert into the parent's space and store local values as well. The caches rely on one rule:
 * below a dirty node everything is dirty, so any change to a local value or to the parent must be
 * followed by MarkDirty.
 */
#include "platform/engine/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/GameObject.h"

namespace scrap {

void Transform::MarkDirty() {
  // Set before the early return, so a node that is still dirty gets the flag again after someone
  // cleared it.
  hasChanged = true;
  if (dirty_) return;  // a dirty node's descendants are dirty already
  dirty_ = true;
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::UpdateWorld() const {
  if (!dirty_) return;
  // Applied from right to left: scale, then rotation, then translation. With scale 2 and position
  // x = 5, local x = 1 lands at 7; translating first would give 12.
  Matrix4 local = glm::translate(Matrix4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                  glm::scale(Matrix4(1), localScale_);
  if (parent_) {
    world_ = parent_->LocalToWorldMatrix() * local;
    // Composed from quaternions instead of read back from the matrix, which may hold scale and
    // shear. Normalizing keeps rounding errors from growing down a deep hierarchy.
    worldRotation_ = glm::normalize(parent_->Rotation() * localRotation_);
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
  }
  dirty_ = false;
}

void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(const Quaternion& q) {
  localRotation_ = glm::normalize(q);
  MarkDirty();
}
void Transform::SetLocalScale(const Vector3& s) {
  localScale_ = s;
  MarkDirty();
}
void Transform::SetLocalPose(const Vector3& p, const Quaternion& q) {
  localPosition_ = p;
  localRotation_ = glm::normalize(q);
  MarkDirty();
}
Vector3 Transform::LocalEulerAngles() const {
  return math::EulerAngles(localRotation_);
}
void Transform::SetLocalEulerAngles(const Vector3& d) {
  SetLocalRotation(math::Euler(d));
}

const Matrix4& Transform::LocalToWorldMatrix() const {
  UpdateWorld();
  return world_;
}
Matrix4 Transform::WorldToLocalMatrix() const {
  // Inverted anew on each call, not cached, so fetch it once when converting many points. The
  // scales up the chain must be non-zero for an inverse to exist.
  return glm::inverse(LocalToWorldMatrix());
}

Vector3 Transform::Position() const {
  return Vector3(LocalToWorldMatrix()[3]);
}
void Transform::SetPosition(const Vector3& p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}
Quaternion Transform::Rotation() const {
  UpdateWorld();
  return worldRotation_;
}
void Transform::SetRotation(const Quaternion& q) {
  // World rotation is parent * local, so the local one is inverse(parent) * world.
  SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * q : q);
}
Vector3 Transform::EulerAngles() const {
  return math::EulerAngles(Rotation());
}
void Transform::SetEulerAngles(const Vector3& d) {
  SetRotation(math::Euler(d));
}
// Gives the pose of SetPosition plus SetRotation, but walks the subtree once. Both conversions
// read only the parent, so neither depends on the other having been stored.
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  if (parent_) {
    localPosition_ = parent_->InverseTransformPoint(p);
    localRotation_ = glm::normalize(glm::inverse(parent_->Rotation()) * q);
  } else {
    localPosition_ = p;
    localRotation_ = glm::normalize(q);
  }
  MarkDirty();
}
Vector3 Transform::LossyScale() const {
  Vector3 s = localScale_;
  // Multiplies axis by axis and ignores rotations: a scale of 2 under a parent of 3 gives 6.
  for (Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
  return s;
}

Vector3 Transform::Forward() const {
  return Rotation() * math::Forward;
}
Vector3 Transform::Up() const {
  return Rotation() * math::Up;
}
Vector3 Transform::Right() const {
  return Rotation() * math::Right;
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
  return Vector3(LocalToWorldMatrix() * Vector4(p, 1));
}
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return Vector3(WorldToLocalMatrix() * Vector4(p, 1));
}
Vector3 Transform::TransformDirection(const Vector3& d) const {
  return Rotation() * d;
}
Vector3 Transform::InverseTransformDirection(const Vector3& d) const {
  return glm::inverse(Rotation()) * d;
}
Vector3 Transform::TransformVector(const Vector3& v) const {
  // A w of 0 leaves the translation out; TransformPoint uses 1 to include it.
  return Vector3(LocalToWorldMatrix() * Vector4(v, 0));
}
Vector3 Transform::InverseTransformVector(const Vector3& v) const {
  return Vector3(WorldToLocalMatrix() * Vector4(v, 0));
}

void Transform::Translate(const Vector3& delta, Space space) {
  // In Self space the delta is turned but not scaled, so a delta of length 1 moves one world unit
  // even on an object scaled by 2.
  SetPosition(Position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space space) {
  Quaternion r = math::Euler(eulerDegrees);
  if (space == Space::Self) {
    // Multiplying on the right turns about the object's own axes; the world branch multiplies on
    // the left to turn about the world's.
    SetLocalRotation(localRotation_ * r);
  } else {
    SetRotation(r * Rotation());
  }
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  Vector3 d = target - Position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
  if (glm::dot(d, d) < 1e-12f) return;
  SetRotation(math::LookRotation(d, worldUp));
}
void Transform::LookAt(const Transform& target, const Vector3& worldUp) {
  LookAt(target.Position(), worldUp);
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  // Relies on this node being in its parent's list, as erasing end() is undefined. parent_ and
  // children_ must therefore change together.
  sib.erase(std::find(sib.begin(), sib.end(), this));
  parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && (parent == this || parent->IsChildOf(this))) return;  // would make a cycle
  Vector3 wp;
  Quaternion wr;
  Vector3 ws;
  if (worldPositionStays) {
    // Read while the old parent is still attached, because world values are derived through it.
    wp = Position();
    wr = Rotation();
    ws = LossyScale();
  }
  GameObject* go = gameObject_;
  // Taken before the move, so that OnParentChanged receives the state from before it.
  bool wasActive = go->ActiveInHierarchy();
  bool wasRoot = parent_ == nullptr;
  DetachFromParent();
  if (parent) {
    parent_ = parent;
    parent->children_.push_back(this);
  }
  if (worldPositionStays) {
    if (parent_) {
      localPosition_ = parent_->InverseTransformPoint(wp);
      localRotation_ = glm::normalize(glm::inverse(parent_->Rotation()) * wr);
      Vector3 ps = parent_->LossyScale();
      // Divides the old world scale by the new parent's: 6 under a parent of 2 becomes 3. A zero
      // parent axis gives 0 instead of a division by zero.
      localScale_ = Vector3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0,
                            ps.z != 0 ? ws.z / ps.z : 0);
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    }
  }
  dirty_ = false;  // force the propagation below to reach every descendant
  MarkDirty();
  go->OnParentChanged(wasRoot, wasActive);
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

Transform* Transform::GetChild(int index) const {
  return index >= 0 && index < ChildCount() ? children_[static_cast<size_t>(index)] : nullptr;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return gameObject_->RootIndex();
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) {
    gameObject_->SetRootIndex(index);
    return;
  }
  auto& sib = parent_->children_;
  // Removing first makes index count positions among the other siblings: moving A to 1 in A, B, C
  // gives B, A, C. The clamp then turns a large index into the last place.
  sib.erase(std::find(sib.begin(), sib.end(), this));
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  SetSiblingIndex(1 << 30);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  // Starts at the node itself, so a transform counts as its own child here.
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == ancestor) return true;
  }
  return false;
}

// Walks one name per round: "Body/Wheel" looks for Body among the children, then for Wheel below
// it. Empty parts and "." are skipped, so "Body//Wheel" works too and an empty path returns this
// node. The first sibling with a matching name is taken without going back, so a second Body is
// not searched when the first has no Wheel.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty() && current) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (name.empty() || name == ".") continue;
    const Transform* next = nullptr;
    for (Transform* c : current->children_) {
      if (c->gameObject_->Name() == name) {
        next = c;
        break;
      }
    }
    current = next;
  }
  return const_cast<Transform*>(current);
}

}  // namespace scrap
