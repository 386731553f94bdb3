#include <gtest/gtest.h>

#include <algorithm>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "../car/CarFixture.h"
#include "game/combat/ObjectThrower.h"
#include "game/combat/Projectile.h"
#include "game/enemies/ExplosiveBarrel.h"
#include "game/enemies/Zombie.h"
#include "game/garage/SlotManager.h"
#include "platform/Anim.h"
#include "platform/Pool.h"

using namespace scrap;

namespace {

constexpr float kDt = 0.02f;

// The aim is the target's place one step past the closest approach of a straight throw
// towards where the target stands now: checked against a plain search over every step.
TEST(ObjectThrowerAimTest, AimsWhereTheCarWillBeWhenAStraightThrowComesClosest) {
  const struct {
    Vector3 held, target, velocity;
    float speed;
  } cases[] = {
      {{0, 1.5f, 0}, {0, 1, 20}, {0, 0, 0}, 15},     // standing still: its place now
      {{6, 1.5f, 30}, {0, 1, 0}, {0, 0, 10}, 20},    // coming at the thrower
      {{6, 1.5f, 30}, {0, 1, 10}, {0, 0, 12}, 25},   // level with it, driving past
      {{-4, 1.5f, 40}, {0, 1, 0}, {0, -1, 14}, 30},  // over a crest
  };
  for (const auto& c : cases) {
    const Vector3 aim =
        ObjectThrower::PredictAim(c.held, c.held, c.target, c.velocity, c.speed, kDt);
    const Vector3 u0 = glm::normalize(c.target - c.held);
    int closest = 1;
    float best = 1e9f;
    for (int k = 1; k < 3000; ++k) {
      const float t = kDt * static_cast<float>(k);
      const float gap = glm::length(c.held + u0 * c.speed * t - (c.target + c.velocity * t));
      if (gap < best) {
        best = gap;
        closest = k;
      }
    }
    const Vector3 expected = c.target + c.velocity * kDt * static_cast<float>(closest + 1);
    EXPECT_NEAR(glm::distance(aim, expected), 0.0f, 1e-3f) << "speed " << c.speed;
    if (c.velocity == Vector3(0)) {
      EXPECT_EQ(aim, c.target);
    }
  }
  // A throw that never catches up still ends, somewhere along the car's path.
  const Vector3 away =
      ObjectThrower::PredictAim({0, 1, -10}, {0, 1, -10}, {0, 1, 0}, {0, 0, 50}, 1, kDt);
  EXPECT_GT(away.z, 0.0f);
  EXPECT_FLOAT_EQ(away.x, 0.0f);
}

// Counts what the thrower hands over.
class ThrowTargetZombie : public Zombie {
 public:
  std::vector<Rigidbody*> removed;
  void AttachedRigidbodyRemove(Rigidbody* rb) override { removed.push_back(rb); }
};

// A thrower holding a shipped barrel in front of the fixture car: the barrel rides between the
// hands, drops out of the zombie's bones, and the throw event sends one loose copy at the
// cabin; a thrower back from the pool holds its barrel again.
TEST(ObjectThrowerTest, HoldsTheBarrelBetweenItsHandsAndThrowsOneCopyAtTheCar) {
  test::CarFixture f;
  f.BuildCar();
  f.Step(25);
  f.controller->ResetVelocity();
  f.body->SetIsKinematic(true);  // standing still
  GameObject* root = f.scene.CreateStaged("Thrower");
  root->transform()->SetPosition({0, 0, 20});
  auto* zombie = root->AddComponent<ThrowTargetZombie>();
  GameObject* left = f.scene.CreateStaged("LeftHand", root->transform());
  left->transform()->SetLocalPosition({-0.4f, 1.2f, -0.3f});
  GameObject* right = f.scene.CreateStaged("RightHand", root->transform());
  right->transform()->SetLocalPosition({0.4f, 1.4f, -0.3f});
  auto* thrower = root->AddComponent<ObjectThrower>();
  thrower->leftHand = left->transform();
  thrower->rightHand = right->transform();
  thrower->throwForceMult = 18;
  thrower->torqueVector = {3, 0, 0};
  f.scene.Activate(root);
  GameObject* barrel =
      f.library.GetTemplate("generated/templates/hazards/Barrel.json")
          .Instantiate(f.scene, {0, 0, 20}, Quaternion(1, 0, 0, 0), root->transform());
  thrower->objectToThrowRB = barrel->GetComponent<Rigidbody>();
  thrower->objectToThrowRB->SetIsKinematic(true);
  f.Step();
  ASSERT_EQ(zombie->removed.size(), 1u);
  EXPECT_EQ(zombie->removed[0], thrower->objectToThrowRB.Get());
  EXPECT_NEAR(glm::distance(barrel->transform()->Position(), Vector3(0, 1.3f, 19.7f)), 0, 1e-4f);

  const Vector3 from = barrel->transform()->Position();
  const Vector3 aim = thrower->CalculatePredictedVector();
  const Vector3 core = MainManager::Instance()->slotManager->spawnedCoreObject->Position();
  EXPECT_NEAR(glm::distance(aim, core), 0.0f, 0.02f) << "the car stands still";
  thrower->OnAnimationEvent("Attack");  // another event: nothing
  EXPECT_TRUE(barrel->ActiveSelf());
  thrower->OnAnimationEvent("Throw");
  EXPECT_FALSE(barrel->ActiveSelf());
  ExplosiveBarrel* loose = nullptr;
  for (GameObject* go : f.scene.Roots())
    if (auto* b = go->GetComponent<ExplosiveBarrel>(); b && go != barrel) loose = b;
  ASSERT_NE(loose, nullptr) << "a detached copy";
  EXPECT_TRUE(loose->fromPool);
  EXPECT_FALSE(loose->rb->IsKinematic());
  EXPECT_FALSE(loose->rb->UseGravity());
  f.Step();
  const Vector3 v = loose->rb->Velocity();
  EXPECT_NEAR(glm::length(v), 18.0f, 0.5f);
  EXPECT_GT(glm::dot(glm::normalize(v), glm::normalize(aim - from)), 0.99f);
  thrower->Throw();
  int copies = 0;
  for (GameObject* go : f.scene.Roots())
    if (go->GetComponent<ExplosiveBarrel>() && go != barrel && Pool::IsSpawned(go)) ++copies;
  EXPECT_LE(copies, 1) << "one throw per barrel held";

  // A drum that misses flies on with nothing to stop it: it goes back to the pool after a
  // bullet's lifetime, counted from the throw.
  loose->transform()->SetPosition({60, 40, 300});
  loose->rb->SetVelocity({0, 0, 18});
  f.Step(static_cast<int>((Projectile::kLifetime - 0.2f) / test::CarFixture::kStep) - 1);
  EXPECT_TRUE(Pool::IsSpawned(loose->gameObject())) << "still out before its time";
  f.Step(static_cast<int>(0.4f / test::CarFixture::kStep));
  EXPECT_FALSE(Pool::IsSpawned(loose->gameObject()));

  root->SetActive(false);
  root->SetActive(true);
  EXPECT_TRUE(barrel->ActiveSelf()) << "holds a barrel again";
}

}  // namespace

namespace {

// The shipped thrower in front of a car driving at it: its throw clip's "Throw" event sends one
// drum from between its hands, from the pool, on a straight line (no gravity) at where the car
// will be, and the drum goes up on the car.
TEST(ObjectThrowerTest, TheShippedThrowersClipThrowsItsDrumAtTheCarsPredictedPoint) {
  test::CarFixture f;
  f.BuildCar(false);
  f.Step(25);
  Transform* core = MainManager::Instance()->slotManager->spawnedCoreObject.Get();
  ASSERT_NE(core, nullptr);
  GameObject* zombieGo =
      f.library.GetTemplate("generated/templates/zombies/Zombie_Thrower.json")
          .Instantiate(f.scene, {0, 0, core->Position().z + 14},
                       glm::angleAxis(glm::pi<float>(), Vector3(0, 1, 0)));
  auto* thrower = zombieGo->GetComponent<ObjectThrower>();
  ASSERT_NE(thrower, nullptr);
  auto* anim = zombieGo->GetComponent<Animator>();
  ASSERT_NE(anim, nullptr);
  GameObject* held = thrower->objectToThrowRB->gameObject();
  f.Step();
  ASSERT_TRUE(held->ActiveSelf());
  const Vector3 hands =
      (thrower->leftHand->Position() + thrower->rightHand->Position()) * 0.5f;
  // Placed before the animator poses the hands, so a frame of their motion behind.
  EXPECT_NEAR(glm::distance(held->transform()->Position(), hands), 0.0f, 0.05f);
  for (auto& rb : zombieGo->GetComponent<Zombie>()->rigidbodies)
    EXPECT_NE(rb.Get(), thrower->objectToThrowRB.Get()) << "the drum is not a bone";

  // The car comes on at 6 units/s; the thrower starts its throw.
  f.body->SetVelocity({0, 0, 6});
  anim->SetBool("Attack", true);
  Vector3 aim(0), from(0);
  GameObject* flying = nullptr;
  for (int i = 0; i < 150 && !flying; ++i) {
    f.body->SetVelocity({0, 0, 6});
    if (held->ActiveSelf()) {
      aim = thrower->CalculatePredictedVector();
      from = held->transform()->Position();
    }
    f.Step();
    std::vector<GameObject*> spawned;
    if (PoolManager* pool = Pool::Manager()) pool->SpawnedObjects(spawned);
    for (GameObject* go : spawned)
      if (go->GetComponent<ExplosiveBarrel>() && go->ActiveSelf()) flying = go;
  }
  ASSERT_NE(flying, nullptr) << "the clip's event threw";
  EXPECT_EQ(std::string(anim->CurrentStateName()), "Attack");
  EXPECT_FALSE(held->ActiveSelf()) << "the hands are empty";
  EXPECT_EQ(flying->transform()->Parent(), nullptr);
  auto* barrel = flying->GetComponent<ExplosiveBarrel>();
  EXPECT_TRUE(barrel->fromPool);
  EXPECT_FALSE(barrel->rb->UseGravity());
  const Vector3 v = barrel->rb->Velocity();
  EXPECT_NEAR(glm::length(v), thrower->throwForceMult, 0.5f);
  EXPECT_GT(glm::dot(glm::normalize(v), glm::normalize(aim - from)), 0.995f)
      << "on the line to the predicted point";
  EXPECT_LT(aim.z, from.z);

  // It flies on until it meets the car, and goes up there.
  float closest = 1e9f;
  for (int i = 0; i < 150 && flying->ActiveSelf() && Pool::IsSpawned(flying); ++i) {
    f.body->SetVelocity({0, 0, 6});
    closest = std::min(closest, glm::distance(flying->transform()->Position(), core->Position()));
    f.Step();
  }
  EXPECT_FALSE(flying->ActiveSelf() && Pool::IsSpawned(flying)) << "went up";
  EXPECT_LT(closest, 3.0f) << "at the car (its front block is ahead of the cabin)";
}

}  // namespace
