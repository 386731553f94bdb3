// What a body entering the world does to the joints already there: it rebuilds only its own,
// and the solving order of the rest does not follow the history of builds.
#include "PhysicsFixture.h"

namespace scrap::test {
namespace {

// A resting car with a jointed wheel stays asleep while unrelated bodies come into the world
// (bullets fired elsewhere): rebuilding every joint on each entry woke every jointed body, so
// no ragdoll ever slept while shots flew.
TEST_F(PhysicsTest, ABodyEnteringLeavesOtherJointedBodiesAsleep) {
  JointedWheel j = CarWithJointedWheel();
  Steps(200);
  ASSERT_TRUE(j.carRb->IsSleeping());
  Rigidbody* wheelRb = j.wheel->GetComponent<Rigidbody>();
  ASSERT_TRUE(wheelRb->IsSleeping());
  for (int i = 0; i < 5; ++i) {
    GameObject* shot = Object("Shot", {10.0f + 2.0f * static_cast<float>(i), 5, 10});
    Sphere(shot, 0.1f);
    Body(shot, 0.1f, false);
    Steps(1);
  }
  EXPECT_TRUE(j.carRb->IsSleeping());
  EXPECT_TRUE(wheelRb->IsSleeping());
  // Its own joints are still built when a jointed body comes back.
  j.wheel->GetComponent<Rigidbody>()->SetEnabled(false);
  Steps(1);
  j.wheel->GetComponent<Rigidbody>()->SetEnabled(true);
  Steps(60);
  EXPECT_NEAR(glm::length(WheelInCar(j) - Vector3(1.2f, -0.4f, 0)), 0.0f, 0.05f);
}

// Three links hinged in a chain swing under gravity. The same chain whose first link left the
// world and came back once its joints were built (they are dropped and built again, so Bullet
// would have them after the third link's) must swing exactly the same: the joints are solved in
// one order however they were built.
struct Chain {
  std::vector<GameObject*> links;
};

Chain HingedChain(Scene& scene) {
  Chain c;
  Rigidbody* previous = nullptr;
  for (int i = 0; i < 3; ++i) {
    GameObject* link = scene.CreateObject("Link");
    link->transform()->SetPosition({0.8f * static_cast<float>(i + 1), 3, 0});
    link->AddComponent<BoxCollider>()->SetSize({0.7f, 0.1f, 0.1f});
    auto* rb = link->AddComponent<Rigidbody>();
    rb->SetMass(1);
    auto* hinge = link->AddComponent<HingeJoint>();
    hinge->SetAxis({0, 0, 1});
    hinge->SetAnchor({-0.4f, 0, 0});
    if (previous) hinge->SetConnectedBody(previous);
    previous = rb;
    c.links.push_back(link);
  }
  return c;
}

TEST_F(PhysicsTest, JointsAreSolvedInOneOrderHoweverTheyWereBuilt) {
  Scene other;
  Chain a = HingedChain(scene);
  Chain b = HingedChain(other);
  // A query settles the registrations: the joints are built, before any step.
  RaycastHit hit;
  PhysicsWorld::For(&other).Raycast({0, 10, 0}, {0, -1, 0}, hit, 1, LayerMask::Everything(),
                                    QueryTriggerInteraction::Collide);
  Rigidbody* first = b.links[0]->GetComponent<Rigidbody>();
  first->SetEnabled(false);
  first->SetEnabled(true);
  for (int i = 0; i < 60; ++i) {
    scene.Tick(kStep);
    other.Tick(kStep);
  }
  for (size_t i = 0; i < a.links.size(); ++i) {
    SCOPED_TRACE(i);
    const Vector3 pa = a.links[i]->transform()->Position();
    const Vector3 pb = b.links[i]->transform()->Position();
    EXPECT_LT(pa.y, 2.9f) << "the chain swung down";
    EXPECT_EQ(pa.x, pb.x);
    EXPECT_EQ(pa.y, pb.y);
    EXPECT_EQ(pa.z, pb.z);
  }
}

}  // namespace
}  // namespace scrap::test
