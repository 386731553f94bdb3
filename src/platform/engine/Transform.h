// Position, rotation and scale of a scene object, its place in the hierarchy, and the
// conversions between its local space and the world.
#pragma once

#include <string_view>
#include <vector>

#include "platform/engine/MathTypes.h"
#include "platform/engine/Object.h"

namespace scrap {

class GameObject;

/// Which space a relative move or turn is expressed in.
enum class Space { World, Self };

/// The pose of one GameObject in the hierarchy. World values are cached and recomputed lazily.
class Transform : public Object {
 public:
  explicit Transform(GameObject* owner) : gameObject_(owner) {}
  ~Transform() override = default;

  GameObject* gameObject() const { return gameObject_; }

  // Local pose, relative to the parent.
  const Vector3& LocalPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& p);
  const Quaternion& LocalRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q);
  const Vector3& LocalScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s);
  /// Local Euler angles in degrees, each in [0, 360).
  Vector3 LocalEulerAngles() const;
  void SetLocalEulerAngles(const Vector3& degrees);
  void SetLocalPose(const Vector3& p, const Quaternion& q);

  // World pose.
  Vector3 Position() const;
  void SetPosition(const Vector3& p);
  Quaternion Rotation() const;
  void SetRotation(const Quaternion& q);
  /// World Euler angles in degrees, each in [0, 360).
  Vector3 EulerAngles() const;
  void SetEulerAngles(const Vector3& degrees);
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
  /// World scale, exact when no ancestor is rotated against a non-uniform scale.
  Vector3 LossyScale() const;

  Vector3 Forward() const;
  Vector3 Up() const;
  Vector3 Right() const;

  const Matrix4& LocalToWorldMatrix() const;
  Matrix4 WorldToLocalMatrix() const;

  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  /// Direction: rotation only.
  Vector3 TransformDirection(const Vector3& d) const;
  Vector3 InverseTransformDirection(const Vector3& d) const;
  /// Vector: rotation and scale.
  Vector3 TransformVector(const Vector3& v) const;
  Vector3 InverseTransformVector(const Vector3& v) const;

  void Translate(const Vector3& delta, Space space = Space::Self);
  void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
  /// Turns so that forward points at the target position, up as close to worldUp as possible.
  void LookAt(const Vector3& target, const Vector3& worldUp = math::Up);
  void LookAt(const Transform& target, const Vector3& worldUp = math::Up);

  // Hierarchy.
  Transform* Parent() const { return parent_; }
  /// Re-parents; with worldPositionStays the world pose is kept, otherwise the local pose.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* Root();
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& Children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Transform* ancestor) const;
  /// Descendant by slash-separated path of names ("Body/Wheel"), or null.
  Transform* Find(std::string_view path) const;

  /// Set whenever the world pose changes (also through an ancestor); only code clears it.
  bool hasChanged = true;

 private:
  friend class GameObject;
  friend class Scene;
  void MarkDirty();
  void UpdateWorld() const;
  void DetachFromParent();

  GameObject* gameObject_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_{0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1};
  mutable Matrix4 world_{1};
  mutable Quaternion worldRotation_{1, 0, 0, 0};
  mutable bool dirty_ = true;
};

}  // namespace scrap
