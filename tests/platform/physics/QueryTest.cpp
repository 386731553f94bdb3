// Ray casts, sphere casts and sphere overlaps on a mixed scene; mesh colliders; content fields.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "PhysicsFixture.h"

namespace scrap::test {
namespace {

// Along +z from the origin: a trigger at z 3, a solid box at z 5, a box on layer 9 at z 7, and
// a compound body at z 10 whose child collider sits on layer 10.
class QueryScene : public PhysicsTest {
 protected:
  // Everything is placed in the constructor, so the colliders exist before a test body runs. The
  // unit boxes reach 0.5 either side of their centres, which is where the half units in the
  // expected distances come from.
  QueryScene() {
    trigger = Box(Object("Trigger", {0, 0, 3}), {1, 1, 1}, true);
    solid = Box(Object("Solid", {0, 0, 5}), {1, 1, 1});
    GameObject* far = Object("Far", {0, 0, 7});
    far->SetLayer(9);
    farBox = Box(far, {1, 1, 1});
    GameObject* body = Object("Body", {0, 0, 10});
    // Gravity is off so that the step below leaves the body at z 10, where the expected distances
    // need it.
    Body(body, 1, false);
    bodyBox = Box(body, {1, 1, 1});
    // The position is set after parenting and is in world space, so the sphere sits 2 above the
    // body's box, clear of rays along the z axis.
    GameObject* child = Object("Child", {0, 2, 10}, body->transform());
    child->SetLayer(10);
    childSphere = Sphere(child, 0.5f);
    Steps(1);
  }

 public:
  // These are public because the case table below takes pointers to them as members of QueryScene,
  // which a derived test class may not do with protected members. They are typed as Collider* so
  // that one pointer-to-member type fits them all.
  Collider* trigger;
  Collider* solid;
  Collider* farBox;
  Collider* bodyBox;
  Collider* childSphere;
};

TEST_F(QueryScene, RaycastFindsTheClosestHitAllowedByMaskAndTriggerPolicy) {
  struct Case {
    uint32_t mask;
    QueryTriggerInteraction triggers;
    Vector3 origin;
    Collider* QueryScene::*expected;
    float distance;
  };
  const Vector3 o(0, 0, 0);
  // Each distance is the near face minus the origin: the trigger at z 3 gives 3 - 0.5 = 2.5, the
  // child sphere 10 - 0.5 = 9.5. The last ray starts at z 6, already past the solid box, and its
  // mask of layer 0 skips the box at z 7, so it travels 10 - 0.5 - 6 = 3.5. The UseGlobal row
  // relies on the global policy letting queries hit triggers.
  const Case cases[] = {
      {~0u, QueryTriggerInteraction::Collide, o, &QueryScene::trigger, 2.5f},
      {~0u, QueryTriggerInteraction::UseGlobal, o, &QueryScene::trigger, 2.5f},
      {~0u, QueryTriggerInteraction::Ignore, o, &QueryScene::solid, 4.5f},
      {1u << 9, QueryTriggerInteraction::Collide, o, &QueryScene::farBox, 6.5f},
      {1u << 10, QueryTriggerInteraction::Collide, {0, 2, 0}, &QueryScene::childSphere, 9.5f},
      {1u, QueryTriggerInteraction::Ignore, {0, 0, 6}, &QueryScene::bodyBox, 3.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(c.origin, {0, 0, 1}, hit, 100, LayerMask(c.mask), c.triggers));
    EXPECT_EQ(hit.collider, this->*c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit.point.z, c.origin.z + c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  }
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(o, {0, 0, 1}, hit, 2.0f));  // too short
  EXPECT_FALSE(Physics::Raycast(o, {0, 0, -1}, hit));       // nothing behind
  EXPECT_FALSE(Physics::Raycast(o, {0, 0, 1}, hit, 100, LayerMask(1u << 20)));
  ASSERT_TRUE(Physics::Raycast({0, 2, 0}, {0, 0, 1}, hit, 100, LayerMask(1u << 10)));
  // The ray hit the child's sphere, yet the hit reports the rigidbody and transform of the parent
  // that carries the body, not those of the child.
  EXPECT_EQ(hit.rigidbody(), bodyBox->AttachedRigidbody());
  EXPECT_EQ(hit.transform(), bodyBox->transform());
  // The global policy decides UseGlobal.
  Physics::SetQueriesHitTriggers(false);
  // The mask and trigger policy are left at their defaults here. The same ray now passes the
  // trigger and reaches the solid box, so the default policy follows the global setting.
  ASSERT_TRUE(Physics::Raycast(o, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, solid);
}

TEST_F(QueryScene, SphereCastReportsTheFirstColliderAlongTheSweep) {
  RaycastHit hit;
  // The distance is how far the sphere's centre travels, while the point lies on the surface
  // touched. At height 0.4 the centre still faces the flat front of the box, so contact comes at
  // 2.5 - 0.5 = 2.0 with the point at z 2.5.
  ASSERT_TRUE(Physics::SphereCast({0, 0.4f, 0}, 0.5f, {0, 0, 1}, hit, 100, LayerMask::Everything(),
                                  QueryTriggerInteraction::Collide));
  EXPECT_EQ(hit.collider, trigger);
  EXPECT_NEAR(hit.distance, 2.0f, 0.02f);
  EXPECT_NEAR(hit.point.z, 2.5f, 0.02f);
  ASSERT_TRUE(Physics::SphereCast({0, 0.4f, 0}, 0.5f, {0, 0, 1}, hit, 100, LayerMask::Everything(),
                                  QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider, solid);
  EXPECT_NEAR(hit.distance, 4.0f, 0.02f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 0.01f);
  // A sphere grazing past the solid box by more than its radius misses it.
  EXPECT_FALSE(Physics::SphereCast({1.1f, 0, 0}, 0.5f, {0, 0, 1}, hit, 100, LayerMask::Everything(),
                                   QueryTriggerInteraction::Ignore));
  // Started inside the solid box: it is not reported, the next one is.
  ASSERT_TRUE(Physics::SphereCast({0, 0, 5}, 0.2f, {0, 0, 1}, hit, 100, LayerMask(1u),
                                  QueryTriggerInteraction::Ignore));
  // The mask of layer 0 leaves out the box at z 7, so the next candidate after the solid box is
  // the body's box at z 10.
  EXPECT_EQ(hit.collider, bodyBox);
}

TEST_F(QueryScene, OverlapSphereReturnsEveryColliderTouched) {
  // The checks look colliders up by membership, so they do not depend on the order of the results.
  auto contains = [](std::span<Collider* const> s, Collider* c) {
    return std::find(s.begin(), s.end(), c) != s.end();
  };
  // The sphere spans z 2.8 to 5.2, which overlaps the trigger (up to 3.5) and the solid box (from
  // 4.5).
  auto found = Physics::OverlapSphere({0, 0, 4}, 1.2f, LayerMask::Everything(),
                                      QueryTriggerInteraction::Collide);
  EXPECT_EQ(found.size(), 2u);
  EXPECT_TRUE(contains(found, trigger));
  EXPECT_TRUE(contains(found, solid));
  found = Physics::OverlapSphere({0, 0, 4}, 1.2f, LayerMask::Everything(),
                                 QueryTriggerInteraction::Ignore);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], solid);
  // Both colliders of the compound body, each with its own layer.
  found = Physics::OverlapSphere({0, 1, 10}, 1.2f);
  EXPECT_EQ(found.size(), 2u);
  EXPECT_TRUE(contains(found, bodyBox));
  EXPECT_TRUE(contains(found, childSphere));
  found = Physics::OverlapSphere({0, 1, 10}, 1.2f, LayerMask(1u << 10));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], childSphere);
  // Fully inside a box counts; just beyond a corner does not.
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 5}, 0.1f).size(), 1u);
  // The nearest corner is (0.5, 0.5, 5.5), 0.4 away on each axis, or about 0.69 in all, which is
  // more than the radius of 0.6. On each single axis the sphere does overlap the box, so a test of
  // bounds alone would wrongly count it.
  EXPECT_EQ(Physics::OverlapSphere({0.9f, 0.9f, 5.9f}, 0.6f).size(), 0u);
  // The caller's buffer is never overrun.
  Collider* buffer[1];
  // This sphere touches two colliders when triggers are included, but the returned count stays
  // within the one slot given.
  EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 4}, 1.2f, buffer), 1);
}

TEST_F(PhysicsTest, BoundsAndClosestPoints) {
  GameObject* go = Object("Box", {1, 2, 3});
  go->transform()->SetLocalScale({2, 1, 1});
  BoxCollider* box = Box(go, {1, 1, 1});
  // The scale doubles x only, so the box spans x 0 to 2 and its half size is (1, 0.5, 0.5). No
  // step runs in this test, so bounds and closest points must be right without one.
  Bounds b = box->GetBounds();
  EXPECT_NEAR(glm::length(b.center - Vector3(1, 2, 3)), 0, 1e-5f);
  EXPECT_NEAR(glm::length(b.extents - Vector3(1, 0.5f, 0.5f)), 0, 1e-5f);
  EXPECT_NEAR(glm::length(box->ClosestPoint({5, 2, 3}) - Vector3(2, 2, 3)), 0, 1e-5f);
  EXPECT_EQ(box->ClosestPoint({1.5f, 2, 3}), Vector3(1.5f, 2, 3));  // inside
  // The capsule keeps its default shape, which the next two checks pin down: its tip is 1 above
  // the centre and its side 0.5 away.
  auto* capsule = Object("Capsule", {0, 0, 0})->AddComponent<CapsuleCollider>();
  EXPECT_NEAR(glm::length(capsule->ClosestPoint({0, 5, 0}) - Vector3(0, 1, 0)), 0, 1e-5f);
  EXPECT_NEAR(glm::length(capsule->ClosestPoint({3, 0, 0}) - Vector3(0.5f, 0, 0)), 0, 1e-5f);
  auto* sphere = Sphere(Object("Sphere", {0, 0, 10}), 1);
  EXPECT_NEAR(glm::length(sphere->ClosestPoint({0, 0, 0}) - Vector3(0, 0, 9)), 0, 1e-5f);
  sphere->SetEnabled(false);
  // A disabled collider reports bounds of zero size.
  EXPECT_EQ(sphere->GetBounds().extents, Vector3(0));
}

TEST_F(PhysicsTest, MeshColliderIsTheGroundAndRebuildsOnNewVersions) {
  MeshData* mesh = QuadMesh(10, 0);
  auto* road = Object("Road", {0, 0, 0})->AddComponent<MeshCollider>();
  road->SetMesh(mesh);
  road->SetMaterial({0.8f, 0});
  GameObject* ball = Object("Ball", {0, 2, 0});
  Sphere(ball, 0.5f);
  Body(ball);
  // Two seconds of simulated time let the ball drop and come to rest with its centre one radius
  // above the mesh.
  Steps(100);
  EXPECT_NEAR(ball->transform()->Position().y, 0.5f, 0.03f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({3, 5, 3}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider, road);
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
  // The ball rests at the origin, out of reach of this sphere, so the single hit is the road: 0.3
  // above it is within the radius of 0.5, and 0.6 is not.
  EXPECT_EQ(Physics::OverlapSphere({3, 0.3f, 3}, 0.5f).size(), 1u);
  EXPECT_EQ(Physics::OverlapSphere({3, 0.6f, 3}, 0.5f).size(), 0u);
  for (Vector3& p : mesh->positions) p.y = -1;
  // The positions were edited in place and the collider still holds the same mesh pointer, so the
  // version is what tells it to rebuild, here within one step.
  ++mesh->version;
  Steps(1);
  ASSERT_TRUE(Physics::Raycast({3, 5, 3}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, -1.0f, 1e-4f);
}

// Roads of one layout (the same triangles over the same number of vertices) share the shape of
// their collision trees: every one is still hit on its own hills, the first one too after the
// later ones took its tree, and one rebuilt to other hills follows them.
TEST_F(PhysicsTest, MeshCollidersOfOneLayoutAreEachHitOnTheirOwnSurface) {
  constexpr int kQuads = 200;
  // Returns a function that refills only the positions and leaves the indices alone, so the same
  // layout can later be given other hills. It captures x and phase by value because it outlives
  // this call.
  auto hills = [](float x, float phase) {
    return [x, phase](MeshData& m) {
      m.positions.clear();
      for (int k = 0; k <= kQuads; ++k) {
        const float z = static_cast<float>(k), y = 2.0f * std::sin(0.3f * z + phase);
        m.positions.push_back({x - 3, y, z});
        m.positions.push_back({x + 3, y, z});
      }
    };
  };
  auto strip = [&](float x, float phase) {
    auto* m = new MeshData;
    meshes.emplace_back(m);
    hills(x, phase)(*m);
    for (uint32_t k = 0; k < kQuads; ++k) {
      const uint32_t a = 2 * k;
      // Row k holds vertices 2k (left) and 2k + 1 (right). Quad 0 becomes triangles 0, 2, 1 and 1,
      // 2, 3, both wound to face up.
      m->indices.insert(m->indices.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
    }
    return m;
  };
  struct Road {
    float x, phase;
    MeshData* mesh;
    MeshCollider* collider;
  };
  std::vector<Road> roads;
  for (float x : {0.0f, 20.0f, -20.0f}) {
    // The phases come out as 0, 2 and -2, so a collider answering with another road's heights
    // would fail the check.
    const float phase = x * 0.1f;
    roads.push_back({x, phase, strip(x, phase), nullptr});
    roads.back().collider = Object("Road", {0, 0, 0})->AddComponent<MeshCollider>();
    roads.back().collider->SetMesh(roads.back().mesh);
    Steps(1);  // one after the other, as a level lays its stages
  }
  auto expectOwnHills = [&]() {
    for (const Road& road : roads) {
      // Samples fall at a quarter and three quarters of a quad in turn. At 1 right of the centre
      // line the diagonal is crossed a third of the way along, so both triangles of the quads get
      // hit.
      for (float z = 0.25f; z < kQuads; z += 3.5f) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({road.x + 1, 10, z}, {0, -1, 0}, hit, 20)) << road.x << " " << z;
        EXPECT_EQ(hit.collider, road.collider);
        // The strip is straight between its vertices: its height there, linearly.
        const float z0 = std::floor(z), t = z - z0;
        // For z 0.25 and phase 0 this gives 0.75 * 0 + 0.25 * 2 * sin(0.3), about 0.148.
        const float y = (1 - t) * 2.0f * std::sin(0.3f * z0 + road.phase) +
                        t * 2.0f * std::sin(0.3f * (z0 + 1) + road.phase);
        EXPECT_NEAR(hit.point.y, y, 1e-3f) << road.x << " " << z;
      }
    }
  };
  expectOwnHills();
  Road& middle = roads[0];
  // The record's phase must change together with the mesh, since expectOwnHills reads it to work
  // out the expected heights.
  middle.phase = 2.0f;
  hills(middle.x, middle.phase)(*middle.mesh);
  ++middle.mesh->version;
  Steps(1);
  // All three roads are checked again, so a rebuild that disturbed the others sharing its tree
  // would show up too.
  expectOwnHills();
}

TEST_F(PhysicsTest, ComponentsReadTheirEditorFields) {
  ContentLibrary library("content");
  const Template& t = library.AddTemplate("test/physics.json", nlohmann::json::parse(R"({
    "name": "Barrel",
    "components": [
      {"type": "Rigidbody", "mass": 3, "drag": 0.5, "angularDrag": 1, "useGravity": false,
       "isKinematic": true, "interpolation": "Interpolate", "collisionDetection": "Continuous",
       "centerOfMass": [0, -0.2, 0]},
      {"type": "CapsuleCollider", "radius": 0.4, "height": 1.5, "direction": "Z",
       "center": [0, 0.1, 0], "isTrigger": true, "friction": 0.2, "bounciness": 0.5},
      {"type": "BoxCollider", "size": [1, 2, 3]},
      {"type": "SphereCollider", "radius": 0.25},
      {"type": "MeshCollider", "convex": true}
    ],
    "children": [{"name": "Wheel", "components": [
      {"type": "Rigidbody"}, {"type": "FixedJoint", "connectedBody": "", "breakForce": 500}]}]
  })"));
  GameObject* go = t.Instantiate(scene);
  auto* rb = go->GetComponent<Rigidbody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->Mass(), 3);
  EXPECT_EQ(rb->Drag(), 0.5f);
  EXPECT_FALSE(rb->UseGravity());
  EXPECT_TRUE(rb->IsKinematic());
  EXPECT_EQ(rb->Interpolation(), RigidbodyInterpolation::Interpolate);
  EXPECT_EQ(rb->CollisionDetection(), CollisionDetectionMode::Continuous);
  EXPECT_EQ(rb->CenterOfMass(), Vector3(0, -0.2f, 0));
  auto* cap = go->GetComponent<CapsuleCollider>();
  // The axis letter is stored as an index, so Z reads back as 2.
  EXPECT_EQ(cap->Direction(), 2);
  EXPECT_EQ(cap->Height(), 1.5f);
  EXPECT_TRUE(cap->IsTrigger());
  // Friction and bounciness are separate fields in the content but read back as one material.
  EXPECT_EQ(cap->Material(), (PhysicsMaterial{0.2f, 0.5f}));
  EXPECT_EQ(go->GetComponent<BoxCollider>()->Size(), Vector3(1, 2, 3));
  EXPECT_TRUE(go->GetComponent<MeshCollider>()->Convex());
  auto* joint = go->transform()->Find("Wheel")->gameObject()->GetComponent<FixedJoint>();
  // The wheel has a body of its own, yet its joint connects to the body of its parent, the barrel.
  EXPECT_EQ(joint->ConnectedBody(), rb);
  EXPECT_EQ(joint->BreakForce(), 500.0f);
  Steps(2);  // an empty mesh collider simply stays out of the world

  // Each entry breaks one rule: a negative mass, an unknown enum name, a direction out of range, a
  // vector one component short, and a field that belongs to another component type.
  const char* bad[] = {
      R"({"components": [{"type": "Rigidbody", "mass": -1}]})",
      R"({"components": [{"type": "Rigidbody", "interpolation": "Sometimes"}]})",
      R"({"components": [{"type": "CapsuleCollider", "direction": 5}]})",
      R"({"components": [{"type": "BoxCollider", "size": [1, 2]}]})",
      R"({"components": [{"type": "SphereCollider", "radius": 1, "mass": 2}]})",
  };
  int i = 0;
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    // Adding a malformed template must succeed, since this call is outside the EXPECT_THROW; the
    // error surfaces only when the template is built. The counter gives each one its own path.
    const Template& badT = library.AddTemplate("test/bad" + std::to_string(i++) + ".json",
                                               nlohmann::json::parse(text));
    EXPECT_THROW(badT.BuildStaged(scene, nullptr), ContentError);
  }
}

}  // namespace
}  // namespace scrap::test
