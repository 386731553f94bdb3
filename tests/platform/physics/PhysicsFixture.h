// Small scenes for the physics tests: a scene stepped at 0.02 s, shape helpers and a component
// that records the callbacks it receives.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/Engine.h"
#include "platform/Physics.h"

namespace scrap::test {

/// Records every physics callback of its object.
class PhysicsRecorder : public Component {
 public:
  struct Entry {
    int type;  // 0 trigger enter, 1 trigger exit, 2 collision enter, 3 stay, 4 exit
    Collider* other;
    std::vector<ContactPoint> contacts;
  };
  std::vector<Entry> entries;
  int Count(int type) const {
    int n = 0;
    for (auto& e : entries) n += e.type == type;
    return n;
  }
  int Count(int type, Collider* other) const {
    int n = 0;
    for (auto& e : entries) n += e.type == type && e.other == other;
    return n;
  }
  void OnTriggerEnter(Collider& c) override { entries.push_back({0, &c, {}}); }
  void OnTriggerExit(Collider& c) override { entries.push_back({1, &c, {}}); }
  void OnCollisionEnter(const Collision& c) override { Add(2, c); }
  void OnCollisionStay(const Collision& c) override { Add(3, c); }
  void OnCollisionExit(const Collision& c) override { Add(4, c); }

 private:
  void Add(int type, const Collision& c) {
    entries.push_back({type, c.collider, {c.contacts, c.contacts + c.contactCount}});
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  static constexpr float kStep = 0.02f;
  PhysicsWorld& World() { return PhysicsWorld::For(&scene); }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) scene.Tick(kStep);
  }

  GameObject* Object(const char* name, const Vector3& pos, Transform* parent = nullptr) {
    GameObject* go = scene.CreateObject(name, parent);
    go->transform()->SetPosition(pos);
    return go;
  }
  BoxCollider* Box(GameObject* go, const Vector3& size, bool trigger = false) {
    auto* c = go->AddComponent<BoxCollider>();
    c->SetSize(size);
    c->SetIsTrigger(trigger);
    return c;
  }
  SphereCollider* Sphere(GameObject* go, float radius, bool trigger = false) {
    auto* c = go->AddComponent<SphereCollider>();
    c->SetRadius(radius);
    c->SetIsTrigger(trigger);
    return c;
  }
  /// A 40 × 40 static ground whose top is y = 0.
  BoxCollider* Ground(int layer = 0) {
    GameObject* g = Object("Ground", {0, -0.5f, 0});
    g->SetLayer(layer);
    return Box(g, {40, 1, 40});
  }
  /// A flat two-triangle mesh at height y.
  MeshData* QuadMesh(float size, float y) {
    auto* m = new MeshData;
    meshes.emplace_back(m);
    m->positions = {{-size, y, -size}, {size, y, -size}, {size, y, size}, {-size, y, size}};
    m->indices = {0, 2, 1, 0, 3, 2};
    return m;
  }
  Rigidbody* Body(GameObject* go, float mass = 1.0f, bool gravity = true) {
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetMass(mass);
    rb->SetUseGravity(gravity);
    return rb;
  }

  /// A 10 kg box body at (0, 1, 0) with a 1 kg sphere wheel jointed to it at (1.2, 0.6, 0),
  /// on the ground.
  struct JointedWheel {
    GameObject* car;
    Rigidbody* carRb;
    GameObject* wheel;
  };
  JointedWheel CarWithJointedWheel() {
    Ground();
    GameObject* car = Object("Car", {0, 1, 0});
    Box(car, {2, 0.5f, 1});
    Rigidbody* carRb = Body(car, 10);
    GameObject* wheel = Object("Wheel", {1.2f, 0.6f, 0});
    Sphere(wheel, 0.3f);
    Body(wheel, 1);
    wheel->AddComponent<FixedJoint>()->SetConnectedBody(carRb);
    return {car, carRb, wheel};
  }
  /// Where the wheel sits in the car's space (a held joint keeps it at (1.2, -0.4, 0)).
  static Vector3 WheelInCar(const JointedWheel& j) {
    return j.car->transform()->InverseTransformPoint(j.wheel->transform()->Position());
  }

  std::vector<std::unique_ptr<MeshData>> meshes;  // outlive the scene below
  Scene scene;
};

}  // namespace scrap::test
