// Collision and trigger callbacks, the layer matrix and fixed joints.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "PhysicsFixture.h"

namespace scrap::test {
namespace {

// Tests when collision and trigger callbacks fire and how often, together with layer filtering,
// settings loading, fixed joints and material response. Most tests attach a PhysicsRecorder, run
// the scene with Steps and then count entries by type and by the other collider. These enumerators
// must keep the order 0 to 4, because PhysicsRecorder stores bare integers and Count compares
// against them. Counts are running totals within a test, so each expected number includes the
// events of the earlier phases. Beginnings are checked after a step, while the ends caused by
// disabling or deactivating are checked straight after the call.
enum { kTriggerEnter, kTriggerExit, kEnter, kStay, kExit };

TEST_F(PhysicsTest, CollisionBeginsContinuesAndEndsWithContacts) {
  BoxCollider* ground = Ground();
  auto* groundRec = ground->gameObject()->AddComponent<PhysicsRecorder>();
  GameObject* box = Object("Box", {0, 1, 0});
  BoxCollider* boxCol = Box(box, {1, 1, 1});
  auto* rec = box->AddComponent<PhysicsRecorder>();
  Body(box);
  // The box's underside starts 0.5 m up and lands after about 0.32 s, or 16 steps. The rest of the
  // 60 steps leaves ample room for more than 10 stay callbacks.
  Steps(60);
  ASSERT_EQ(rec->Count(kEnter), 1);
  EXPECT_EQ(groundRec->Count(kEnter, boxCol), 1);
  EXPECT_GT(rec->Count(kStay), 10);
  // No trigger is in the scene and a stay can only follow an enter, so the first entry is the
  // landing.
  const auto& enter = rec->entries[0];
  EXPECT_EQ(enter.other, ground);
  ASSERT_FALSE(enter.contacts.empty());
  for (const ContactPoint& cp : enter.contacts) {
    EXPECT_NEAR(cp.normal.y, 1.0f, 1e-3f);  // from the ground towards the box
    EXPECT_NEAR(cp.point.y, 0.0f, 0.05f);
    EXPECT_EQ(cp.thisCollider, boxCol);
  }
  // Each receiver gets the normal pointing towards itself, so the ground sees the same contact
  // with the sign flipped.
  for (auto& e : groundRec->entries) {
    if (e.type == kEnter) {
      EXPECT_NEAR(e.contacts[0].normal.y, -1.0f, 1e-3f);
    }
  }
  box->transform()->SetPosition({0, 5, 0});  // lifted off
  Steps(2);
  EXPECT_EQ(rec->Count(kExit), 1);
  EXPECT_EQ(groundRec->Count(kExit), 1);
  // Back on the ground, then switched off while touching: the ground hears the end at once.
  Steps(60);
  ASSERT_EQ(groundRec->Count(kEnter), 2);
  boxCol->SetEnabled(false);
  // No step runs between the switch and this check, so the exit must be delivered from within
  // SetEnabled. The total of 2 is the lift-off plus this one.
  EXPECT_EQ(groundRec->Count(kExit, boxCol), 2);
  EXPECT_EQ(rec->Count(kExit), 2);  // its object is still active
  Steps(2);
  // The next steps must not report the same ended contact a second time.
  EXPECT_EQ(groundRec->Count(kExit), 2);
}

struct TriggerPass {
  Collider* trigger;
  PhysicsRecorder* triggerRec;
  PhysicsRecorder* bodyRec;
  std::vector<Collider*> parts;
};

TEST_F(PhysicsTest, CompoundBodyPassingATriggerEntersAndExitsOncePerCollider) {
  for (int children : {1, 2}) {
    SCOPED_TRACE(children);
    GameObject* gate = Object("Gate", {0, 0, 0});
    BoxCollider* trigger = Box(gate, {1, 4, 4}, true);
    auto* gateRec = gate->AddComponent<PhysicsRecorder>();
    GameObject* car = Object("Car", {-5, 0, 0});
    auto* carRec = car->AddComponent<PhysicsRecorder>();
    // The body sits on a root that has no collider of its own. All its shapes belong to children,
    // which is why the expected counts follow the number of children.
    Rigidbody* rb = Body(car, 1, false);
    std::vector<Collider*> parts;
    parts.push_back(Box(Object("Front", {0.4f, 0, 0}, car->transform()), {0.5f, 0.5f, 0.5f}));
    if (children == 2)
      parts.push_back(Sphere(Object("Rear", {-0.4f, 0, 0}, car->transform()), 0.3f));
    rb->SetVelocity({5, 0, 0});
    Steps(100);  // 10 m: right through the gate
    ASSERT_GT(car->transform()->Position().x, 4.0f);
    EXPECT_EQ(gateRec->Count(kTriggerEnter), children);
    EXPECT_EQ(gateRec->Count(kTriggerExit), children);
    for (Collider* p : parts) {
      EXPECT_EQ(gateRec->Count(kTriggerEnter, p), 1);
      EXPECT_EQ(gateRec->Count(kTriggerExit, p), 1);
    }
    // The body hears of it through its children, once per child.
    EXPECT_EQ(carRec->Count(kTriggerEnter, trigger), children);
    EXPECT_EQ(carRec->Count(kTriggerExit, trigger), children);
    EXPECT_EQ(carRec->Count(kEnter), 0);  // triggers never collide
    // Both objects are removed at once so that the next pass does not meet the previous gate or
    // car.
    scene.DestroyImmediate(gate);
    scene.DestroyImmediate(car);
  }
}

TEST_F(PhysicsTest, TriggerExitWhenAColliderLeavesWhileInside) {
  GameObject* zone = Object("Zone", {0, 0, 0});
  Box(zone, {4, 4, 4}, true);
  auto* zoneRec = zone->AddComponent<PhysicsRecorder>();
  GameObject* a = Object("A", {0, 0, 0});
  SphereCollider* sa = Sphere(a, 0.5f);
  // Without gravity the spheres stay where they are placed, well inside the zone's 2 m half size,
  // so the exits below come from the explicit changes and not from motion.
  Body(a, 1, false);
  GameObject* b = Object("B", {1, 0, 0});
  SphereCollider* sb = Sphere(b, 0.5f);
  Body(b, 1, false);
  Steps(2);
  ASSERT_EQ(zoneRec->Count(kTriggerEnter), 2);
  // Disabled collider: exit at once, enter again once it is back.
  sa->SetEnabled(false);
  EXPECT_EQ(zoneRec->Count(kTriggerExit, sa), 1);
  Steps(3);
  // Still 1 after three steps: a disabled collider must not be picked up again while it overlaps
  // the zone.
  EXPECT_EQ(zoneRec->Count(kTriggerEnter, sa), 1);
  sa->SetEnabled(true);
  Steps(1);
  // Unlike the exit, the new enter needs a step, since overlaps are found while the scene is
  // ticked.
  EXPECT_EQ(zoneRec->Count(kTriggerEnter, sa), 2);
  // Deactivated object, then destroyed object.
  a->SetActive(false);
  EXPECT_EQ(zoneRec->Count(kTriggerExit, sa), 2);
  a->SetActive(true);
  Steps(1);
  EXPECT_EQ(zoneRec->Count(kTriggerEnter, sa), 3);
  scene.Destroy(b);
  // Destroy is followed by a step before the exit is checked, whereas SetActive(false) above is
  // checked without one.
  Steps(1);
  EXPECT_EQ(zoneRec->Count(kTriggerExit, sb), 1);
  // The trigger itself switched off reports the exit of what was inside.
  zone->GetComponent<BoxCollider>()->SetEnabled(false);
  EXPECT_EQ(zoneRec->Count(kTriggerExit, sa), 3);
  // Three exits belong to sa (disabled, deactivated, trigger switched off) and one to the
  // destroyed sb.
  EXPECT_EQ(zoneRec->Count(kTriggerExit), 4);
}

TEST_F(PhysicsTest, SleepingBodiesStayVisibleToTriggers) {
  Ground();
  GameObject* box = Object("Box", {0, 0.6f, 0});
  BoxCollider* col = Box(box, {1, 1, 1});
  Rigidbody* rb = Body(box);
  GameObject* zone = Object("Zone", {0, 0.5f, 0});
  Box(zone, {3, 3, 3}, true);
  auto* rec = zone->AddComponent<PhysicsRecorder>();
  // Four seconds let the box drop its 0.1 m, settle and fall asleep. Going to sleep must not look
  // like leaving the zone, hence the zero exits below.
  Steps(200);
  ASSERT_TRUE(rb->IsSleeping());
  EXPECT_EQ(rec->Count(kTriggerEnter, col), 1);
  EXPECT_EQ(rec->Count(kTriggerExit), 0);
  // A trigger appearing over a sleeping body still notices it, and does not wake it.
  GameObject* late = Object("Late", {0, 0.5f, 0});
  Sphere(late, 1.0f, true);
  auto* lateRec = late->AddComponent<PhysicsRecorder>();
  Steps(2);
  EXPECT_EQ(lateRec->Count(kTriggerEnter, col), 1);
  EXPECT_TRUE(rb->IsSleeping());
}

TEST_F(PhysicsTest, MaskedLayersNeitherCollideNorTrigger) {
  Physics::LoadSettings(nlohmann::json::parse(R"({
    "layers": {"8": "Ghost", "9": "Floor"},
    "ignoreCollisions": [["Ghost", "Floor"]]
  })"));
  EXPECT_EQ(Layers::NameToLayer("Ghost"), 8);
  // The file lists the pair as Ghost, Floor; asking with the numbers swapped shows that the rule
  // is symmetric.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
  // Only the listed pair is masked, so two objects on layer 8 still collide with each other.
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 8));
  Ground(9);
  GameObject* zone = Object("Zone", {10, 2, 0});
  zone->SetLayer(9);
  Box(zone, {2, 2, 2}, true);
  auto* zoneRec = zone->AddComponent<PhysicsRecorder>();
  GameObject* ghost = Object("Ghost", {0, 2, 0});
  ghost->SetLayer(8);
  Box(ghost, {1, 1, 1});
  Body(ghost);
  // The control case: an unmasked box over the same floor must come to rest at half its height,
  // 0.5.
  GameObject* solid = Object("Solid", {3, 2, 0});
  Box(solid, {1, 1, 1});
  Body(solid);
  GameObject* drifter = Object("Drifter", {7, 2, 0});
  drifter->SetLayer(8);
  Sphere(drifter, 0.5f);
  // At 5 m/s for 1.2 s it travels 6 m, from x = 7 to about 13, crossing the whole zone between 9
  // and 11. An empty recorder then means the mask worked and not that the sphere fell short.
  Body(drifter, 1, false)->SetVelocity({5, 0, 0});
  Steps(60);
  EXPECT_LT(ghost->transform()->Position().y, -2.0f);  // fell through the floor
  EXPECT_NEAR(solid->transform()->Position().y, 0.5f, 0.05f);
  EXPECT_GT(drifter->transform()->Position().x, 12.0f);
  EXPECT_EQ(zoneRec->entries.size(), 0u);
  // A layer change takes effect at the next step.
  GameObject* late = Object("Late", {-3, 1, 0});
  late->SetLayer(8);
  Box(late, {1, 1, 1});
  Body(late);
  // These steps simulate the box as a layer 8 body first, so the change below is made to an object
  // already in the world.
  Steps(10);
  late->SetLayer(0);
  late->transform()->SetPosition({-3, 1, 0});
  Steps(60);
  EXPECT_NEAR(late->transform()->Position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, SettingsRejectBadFilesAndKeepTheOldOnes) {
  // A marker pair set by hand. If a rejected file had cleared or replaced the matrix before
  // failing, the check in the loop would notice.
  Physics::IgnoreLayerCollision(3, 4);
  // In order: a layer number out of range, an undefined layer name, a gravity with two components,
  // an unknown key, and a top level that is not an object.
  const char* bad[] = {
      R"({"layers": {"40": "Far"}})",
      R"({"ignoreCollisions": [["Nope", "Default"]]})",
      R"({"gravity": [0, -9.81]})",
      R"({"unknown": 1})",
      R"([1, 2])",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_THROW(Physics::LoadSettings(nlohmann::json::parse(text)), ContentError);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(3, 4));
  }
}

TEST_F(PhysicsTest, ShippedSettingsNameTheGameLayers) {
  // The test data folder sits in tests/ of the source tree; content/ is beside tests/.
  std::filesystem::path root =
      std::filesystem::path(SCRAPLINE_TEST_DATA).parent_path().parent_path();
  std::ifstream in(root / "content" / "physics.json");
  ASSERT_TRUE(in.good());
  Physics::LoadSettings(nlohmann::json::parse(in));
  EXPECT_EQ(Layers::NameToLayer("ZombieRagdoll"), 10);
  EXPECT_EQ(Layers::NameToLayer("Road"), 8) << "the road is what the car's sparks scrape on";
  EXPECT_EQ(Layers::NameToLayer("LaunchedZombie"), 12);
  for (const char* layer : {"Body", "ForceField", "Road"}) EXPECT_GE(Layers::NameToLayer(layer), 0);
  int projectile = Layers::NameToLayer("Projectile");
  // Projectiles pass through the Body layer but must still hit layer 10, which was checked above
  // to be ZombieRagdoll.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(projectile, Layers::NameToLayer("Body")));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(projectile, 10));
  EXPECT_EQ(Physics::Gravity(), Vector3(0, -9.81f, 0));
}

TEST_F(PhysicsTest, FixedJointHoldsAWheelUnderLoad) {
  GameObject* car = Object("Car", {0, 3, 0});
  Box(car, {2, 0.5f, 1});
  Rigidbody* carRb = Body(car, 10);
  // A kinematic car is not moved by forces, so any change in the offset comes from the joint
  // giving way.
  carRb->SetIsKinematic(true);
  GameObject* wheel = Object("Wheel", {1.2f, 2.6f, 0});
  Sphere(wheel, 0.3f);
  Rigidbody* wheelRb = Body(wheel, 1);
  auto* joint = wheel->AddComponent<FixedJoint>();
  joint->SetConnectedBody(carRb);
  for (int i = 0; i < 100; ++i) {
    // The force is applied again before each step to keep the load up for the full 2 s.
    wheelRb->AddForce({0, -100, 30});
    Steps(1);
  }
  Vector3 offset = wheel->transform()->Position() - car->transform()->Position();
  EXPECT_NEAR(glm::length(offset - Vector3(1.2f, -0.4f, 0)), 0.0f, 0.05f);
  // Off, moved, on again: the joint re-measures the anchor where the wheel now is.
  joint->SetEnabled(false);
  wheel->transform()->SetPosition({-1.2f, 2.6f, 0});
  // Clears whatever speed the wheel had, so it does not drift away during the step without a
  // joint. Gravity alone moves it about 4 mm in that step, well within the 0.05 tolerance.
  wheelRb->SetVelocity({0, 0, 0});
  Steps(1);
  joint->SetEnabled(true);
  Steps(50);
  offset = wheel->transform()->Position() - car->transform()->Position();
  EXPECT_NEAR(glm::length(offset - Vector3(-1.2f, -0.4f, 0)), 0.0f, 0.05f);
  // Without a joint the wheel drops.
  joint->SetEnabled(false);
  // In 0.4 s the wheel falls about 0.78 m, from 2.6 to roughly 1.8.
  Steps(20);
  EXPECT_LT(wheel->transform()->Position().y, 2.0f);
}

TEST_F(PhysicsTest, FixedJointCarriesADynamicBody) {
  JointedWheel j = CarWithJointedWheel();
  Steps(100);
  // Here the car is dynamic and drops onto the ground, so the offset is measured in the car's own
  // space rather than as a difference of world positions.
  Vector3 local = WheelInCar(j);
  EXPECT_NEAR(glm::length(local - Vector3(1.2f, -0.4f, 0)), 0.0f, 0.05f);
}

}  // namespace
}  // namespace scrap::test

namespace scrap::test {
namespace {

// Explodes at its first contact of any kind: leaves the world from inside the callback.
class OneShot : public Component {
 public:
  int hits = 0;
  void OnTriggerEnter(Collider&) override { Hit(); }
  void OnCollisionEnter(const Collision& c) override {
    Hit();
    c.collider->SetEnabled(false);  // and takes what it hit along
  }

 private:
  // Deactivating first takes the collider out while the callback is still running, which is the
  // situation under test; Destroy then removes the object itself.
  void Hit() {
    ++hits;
    gameObject()->SetActive(false);
    gameObject()->GetScene()->Destroy(gameObject());
  }
};

TEST_F(PhysicsTest, CallbacksMayDisableAndDestroyWhatTheyReportOn) {
  GameObject* zone = Object("Zone", {3, 0, 0});
  Box(zone, {1, 4, 4}, true);
  auto* zoneRec = zone->AddComponent<PhysicsRecorder>();
  GameObject* wall = Object("Wall", {3, 0, 6});
  BoxCollider* wallCol = Box(wall, {4, 4, 1});
  std::vector<OneShot*> shots;
  // The zone's near face is at x = 2.5 and the wall's at z = 5.5. At 10 m/s each 0.2 m sphere
  // touches its target after about 0.23 s, far inside the 0.8 s simulated. The third starts at z =
  // 3, beyond the zone's edge at z = 2.
  for (int i = 0; i < 3; ++i) {
    // Two shots through the zone side by side, one into the wall.
    GameObject* s = Object("Shot", i < 2 ? Vector3(0, i * 0.5f, 0) : Vector3(3, 0, 3));
    Sphere(s, 0.2f);
    shots.push_back(s->AddComponent<OneShot>());
    Body(s, 0.1f, false)->SetVelocity(i < 2 ? Vector3(10, 0, 0) : Vector3(0, 0, 10));
  }
  Steps(40);
  EXPECT_EQ(zoneRec->Count(kTriggerEnter), 2);
  EXPECT_EQ(zoneRec->Count(kTriggerExit), 2);  // both left the world while inside
  EXPECT_FALSE(wallCol->Enabled());
  // Only the shots had rigidbodies, so none may remain.
  EXPECT_EQ(World().BodyCount(), 0);
  EXPECT_EQ(World().CollisionObjectCount(), 1);  // only the zone is left
}

}  // namespace
}  // namespace scrap::test

namespace scrap::test {
namespace {

TEST_F(PhysicsTest, MaterialsDecideBounceAndSliding) {
  BoxCollider* ground = Ground();
  struct Case {
    float bounciness;
    float minPeak, maxPeak;  // highest point after the first bounce, dropped from 2 m
  };
  for (Case c : {Case{1.0f, 1.4f, 2.1f}, Case{0.0f, 0.0f, 0.6f}}) {
    SCOPED_TRACE(c.bounciness);
    // Ground and ball get the same values, so averaging, for example, leaves them unchanged and
    // the result depends on the bounciness alone.
    ground->SetMaterial({0.6f, c.bounciness});
    GameObject* ball = Object("Ball", {0, 2.5f, 0});
    Sphere(ball, 0.5f)->SetMaterial({0.6f, c.bounciness});
    Rigidbody* rb = Body(ball);
    float peak = 0;
    bool bounced = false;
    for (int i = 0; i < 150; ++i) {
      Steps(1);
      // The first clear upward speed marks the bounce. Without this flag the starting height of 2
      // m would be taken as the peak. A ball that never rises this fast keeps a peak of 0, which
      // the second case accepts.
      if (rb->Velocity().y > 0.5f) bounced = true;
      if (bounced) peak = std::max(peak, ball->transform()->Position().y - 0.5f);
    }
    EXPECT_GE(peak, c.minPeak);
    EXPECT_LE(peak, c.maxPeak);
    scene.DestroyImmediate(ball);
  }
  ground->SetMaterial({0.0f, 0.0f});
  float slid[2];
  for (int f = 0; f < 2; ++f) {
    GameObject* box = Object("Box", {0, 0.5f, 0});
    Box(box, {1, 1, 1})->SetMaterial({f ? 1.0f : 0.0f, 0});
    ground->SetMaterial({f ? 1.0f : 0.0f, 0});
    Rigidbody* rb = Body(box);
    rb->SetVelocity({5, 0, 0});
    // With friction 1 the box stops after about 0.5 s, so one second is enough to read its final
    // position.
    Steps(50);
    slid[f] = box->transform()->Position().x;
    scene.DestroyImmediate(box);
  }
  EXPECT_GT(slid[0], 4.5f);  // frictionless: about 5 m in 1 s
  EXPECT_LT(slid[1], 2.0f);  // v² / (2 μ g) ≈ 1.3 m
}

}  // namespace
}  // namespace scrap::test
