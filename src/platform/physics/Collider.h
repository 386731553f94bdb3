// Colliders: the shapes objects collide with, solid or trigger. Colliders on child objects of a
// Rigidbody join that body as one compound shape.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/MeshData.h"
#include "platform/engine/Object.h"
#include "platform/physics/PhysicsTypes.h"

namespace scrap {

namespace physics_detail {
struct ColliderState;
struct WorldImpl;
}  // namespace physics_detail

/// Base of every collider. Shape fields are in the object's local space and follow its scale.
class Collider : public Component {
 public:
  enum class Kind { Box, Sphere, Capsule, Mesh };
  ~Collider() override;

  Kind ShapeKind() const { return kind_; }

  bool IsTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  /// Offset of the shape from the object's origin, local space.
  const Vector3& Center() const { return center_; }
  void SetCenter(const Vector3& c);
  const PhysicsMaterial& Material() const { return material_; }
  void SetMaterial(const PhysicsMaterial& m);

  /// The body this collider belongs to (on its object or the nearest ancestor), or null.
  Rigidbody* AttachedRigidbody() const;
  /// World-space bounds; zero-sized at the object's position while not in the world.
  Bounds GetBounds() const;
  /// The point of the collider nearest to a world point (the point itself when inside).
  Vector3 ClosestPoint(const Vector3& worldPoint) const;
  Vector3 ClosestPointOnBounds(const Vector3& worldPoint) const {
    return GetBounds().ClosestPoint(worldPoint);
  }

  void Load(ContentReader& reader) override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  explicit Collider(Kind kind) : kind_(kind) {}
  /// Tells the world the shape's dimensions changed.
  void ShapeChanged();
  /// Nearest point on the unscaled local shape (center included).
  virtual Vector3 LocalClosestPoint(const Vector3& localPoint) const = 0;
  /// Local bounds of the unscaled shape (center included).
  virtual void LocalBounds(Vector3& min, Vector3& max) const = 0;

 private:
  friend struct physics_detail::WorldImpl;
  physics_detail::ColliderState* state_ = nullptr;
  physics_detail::ColliderState* parked_ = nullptr;  // kept while switched off
  Kind kind_;
  bool isTrigger_ = false;
  Vector3 center_{0};
  PhysicsMaterial material_;
};

/// A box of the given size.
class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(Kind::Box) {}
  const Vector3& Size() const { return size_; }
  void SetSize(const Vector3& s);
  void Load(ContentReader& reader) override;

 protected:
  Vector3 LocalClosestPoint(const Vector3& p) const override;
  void LocalBounds(Vector3& min, Vector3& max) const override;

 private:
  Vector3 size_{1};
};

/// A sphere; a non-uniform scale uses the largest axis.
class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(Kind::Sphere) {}
  float Radius() const { return radius_; }
  void SetRadius(float r);
  void Load(ContentReader& reader) override;

 protected:
  Vector3 LocalClosestPoint(const Vector3& p) const override;
  void LocalBounds(Vector3& min, Vector3& max) const override;

 private:
  float radius_ = 0.5f;
};

/// A capsule along one local axis (0 = x, 1 = y, 2 = z); height includes both caps.
class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() : Collider(Kind::Capsule) {}
  float Radius() const { return radius_; }
  void SetRadius(float r);
  float Height() const { return height_; }
  void SetHeight(float h);
  int Direction() const { return direction_; }
  void SetDirection(int axis);
  void Load(ContentReader& reader) override;

 protected:
  Vector3 LocalClosestPoint(const Vector3& p) const override;
  void LocalBounds(Vector3& min, Vector3& max) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

/// A triangle mesh (the road). Rebuilt when the mesh's version changes. A concave mesh under a
/// Rigidbody only follows the body (it neither adds mass nor is pushed); mark moving meshes
/// convex.
class MeshCollider : public Collider {
 public:
  MeshCollider() : Collider(Kind::Mesh) {}
  MeshData* Mesh() const { return mesh_.Get(); }
  void SetMesh(MeshData* mesh);
  bool Convex() const { return convex_; }
  void SetConvex(bool convex);
  void Load(ContentReader& reader) override;

 protected:
  Vector3 LocalClosestPoint(const Vector3& p) const override;
  void LocalBounds(Vector3& min, Vector3& max) const override;

 private:
  Ref<MeshData> mesh_;
  bool convex_ = false;
};

}  // namespace scrap
