#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ZombieFixture.h"
#include "game/car/WheelCollisionRepeater.h"
#include "game/enemies/ExplosiveBarrel.h"
#include "game/enemies/ZombieCollisionRepeater.h"
#include "game/track/SpawnPoint.h"

using namespace scrap;
using namespace scrap::test;

namespace {

using ZombieTest = ZombieFixture;

int SpawnedOf(Scene& scene, const Template& t) {
  int n = 0;
  for (GameObject* go : scene.Roots()) n += go->SourceTemplate() == &t && Pool::IsSpawned(go);
  return n;
}

// Car contact through a trigger volume: the loss is the car's speed (twice for a contact
// weapon); only a loss above 0.5 ragdolls the zombie and passes its damage back to the car.
TEST_F(ZombieTest, CarContactTakesTheCarsSpeedAndRagdollsOnlyAboveHalfAUnit) {
  struct Case {
    const char* tag;
    float speed;
    float loss;
    bool ragdoll;
  };
  const Case cases[] = {
      {"Body", 0.4f, 0.4f, false},
      {"Body", -6, 6, true},
      {"Wheel", 3, 3, true},
      {"ContactWeapon", 3, 6, true},
      {"ContactWeapon", 0.2f, 0.4f, false},
      {"Untagged", 6, 0, false},
      {"Player", 6, 0, false},
  };
  float z = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " at " + std::to_string(c.speed));
    Zombie* zombie = Spawn(z += 6);
    Collider* part = Toucher(c.tag, {0, 0.5f, z - 1});
    controller->forwardVelocity = c.speed;
    const float carBefore = CarHitPoints();
    zombie->ProcessDamage(*part);
    EXPECT_FLOAT_EQ(zombie->currentHP, kHitPoints - c.loss);
    EXPECT_EQ(zombie->currentState == ZombieState::Ragdoll, c.ragdoll);
    EXPECT_FLOAT_EQ(carBefore - CarHitPoints(), c.ragdoll ? kImpactDamage : 0);
    // A hit starts the cooldown: a second contact right away is ignored.
    const float hp = zombie->currentHP;
    zombie->ProcessDamage(*part);
    EXPECT_FLOAT_EQ(zombie->currentHP, hp);
    if (c.ragdoll) {
      // Every bone is thrown forward and up.
      for (auto& rb : zombie->rigidbodies) {
        EXPECT_FALSE(rb->IsKinematic());
        EXPECT_GT(rb->Velocity().z, 0);
        EXPECT_GT(rb->Velocity().y, 0);
      }
    }
  }
}

TEST_F(ZombieTest, TheCooldownEndsAfterItsTime) {
  Zombie* zombie = Spawn(30);
  Collider* body = Toucher("Body", {0, 0.5f, 29});
  controller->forwardVelocity = 0.3f;
  zombie->ProcessDamage(*body);
  EXPECT_FALSE(zombie->canRecieveDamage);
  Step(static_cast<int>(1.0f / kStep) + 2);
  EXPECT_TRUE(zombie->canRecieveDamage);
  controller->forwardVelocity = 0.3f;  // the car's step wrote its own since
  zombie->ProcessDamage(*body);
  EXPECT_FLOAT_EQ(zombie->currentHP, kHitPoints - 0.6f);
}

// The car running into a bone: 10 off the zombie through the car's own collision handler, a
// shove for the car but no damage to it, and the cooldown keeps a second bump from counting.
TEST_F(ZombieTest, CarCollisionWithABoneCostsTenOncePerCooldown) {
  Zombie* zombie = Spawn(30);
  zombie->SwitchToRagdoll();
  Collision hit;
  hit.collider = zombie->rigidbodies[1]->gameObject()->GetComponent<Collider>();
  const float carBefore = CarHitPoints();
  controller->ZombieCollision(hit);
  controller->ZombieCollision(hit);
  EXPECT_FLOAT_EQ(zombie->currentHP, kHitPoints - 10);
  EXPECT_FLOAT_EQ(CarHitPoints(), carBefore);
  EXPECT_EQ(zombie->currentState, ZombieState::Ragdoll);
  // A collider that belongs to no zombie is passed over.
  hit.collider = Toucher("Body", {0, 0, 60});
  controller->ZombieCollision(hit);

  // A rolling wheel has a body of its own: its repeater hands a bone's collision on, after the
  // cooldown; what is not on the zombie layer it ignores.
  Step(static_cast<int>(1.0f / kStep) + 2);
  auto* wheel =
      controller->wheels[0].rigidbody->gameObject()->GetComponent<WheelCollisionRepeater>();
  ASSERT_NE(wheel, nullptr);
  hit.collider = zombie->rigidbodies[0]->gameObject()->GetComponent<Collider>();
  wheel->OnCollisionEnter(hit);
  EXPECT_FLOAT_EQ(zombie->currentHP, kHitPoints - 20);
  Step(static_cast<int>(1.0f / kStep) + 2);
  hit.collider = Toucher("Body", {0, 0, 70});
  hit.collider->gameObject()->SetLayer(Layers::NameToLayer("ZombieRagdoll") + 1);
  wheel->OnCollisionEnter(hit);
  EXPECT_FLOAT_EQ(zombie->currentHP, kHitPoints - 20);
}

TEST_F(ZombieTest, WeaponHitsRagdollOnlyWhileHealthStaysAboveTheTestsShare) {
  // healthPercentToRagdoll 1.5 of 20 hit points: a hit that leaves at least 13.34 ragdolls.
  struct Case {
    float damage;
    bool ragdoll;
    ZombieState after;
  };
  const Case cases[] = {{5, true, ZombieState::Ragdoll},
                        {6, true, ZombieState::Ragdoll},
                        {12, false, ZombieState::Idle},
                        {25, false, ZombieState::Dead}};
  float z = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    Zombie* zombie = Spawn(z += 6);
    zombie->WeaponsDamage(Shot(c.damage, 3));
    EXPECT_FLOAT_EQ(zombie->currentHP, kHitPoints - c.damage);
    EXPECT_EQ(zombie->currentState, c.after);
    EXPECT_EQ(!zombie->MainBody()->IsKinematic(), c.ragdoll);
    if (c.ragdoll) {
      EXPECT_GT(zombie->MainBody()->Velocity().y, 0);
    }
  }
  // A ranged shot draws its damage from its range.
  Zombie* zombie = Spawn(60);
  Projectile& shot = Shot(0);
  shot.properties.damageRange = true;
  shot.properties.damageMin = 2;
  shot.properties.damageMax = 4;
  zombie->WeaponsDamage(shot);
  EXPECT_GE(zombie->currentHP, kHitPoints - 4);
  EXPECT_LE(zombie->currentHP, kHitPoints - 2);
}

// Death pays once: the killing shot disperses the zombie; more hits in the same frames pay
// nothing, and the zombie is back in the pool two frames later.
TEST_F(ZombieTest, DispersePaysItsRewardOnceAndReturnsTheZombieTwoFramesLater) {
  Zombie* zombie = Spawn(30);
  GameObject* go = zombie->gameObject();
  Step();
  const int before = Money();
  zombie->WeaponsDamage(Shot(50));
  zombie->WeaponsDamage(Shot(50));
  zombie->AdditionalHit(30, false, {0, 5, 0});
  zombie->AdditionalHit(10, true, {0, 0, 0});
  EXPECT_EQ(zombie->currentState, ZombieState::Dead);
  EXPECT_EQ(zombie->disperseCount, 1);
  Step();
  EXPECT_TRUE(Pool::IsSpawned(go));
  Step();
  EXPECT_FALSE(Pool::IsSpawned(go));
  Step(3);
  EXPECT_EQ(Money() - before, kReward);
  // Spawned again it lives anew, at full health and with its bones in their authored pose.
  Zombie* again = Spawn(40);
  EXPECT_EQ(again, zombie);
  EXPECT_EQ(again->currentState, ZombieState::Idle);
  EXPECT_FLOAT_EQ(again->currentHP, kHitPoints);
  EXPECT_TRUE(again->MainBody()->IsKinematic());
  EXPECT_TRUE(again->canRecieveDamage);
}

TEST_F(ZombieTest, FallingOutOfTheWorldDespawnsWithoutRewardUnlessIdle) {
  Zombie* flying = Spawn(30);
  Zombie* idle = Spawn(40);
  flying->SwitchToRagdoll();
  Step();
  const int before = Money();
  flying->MainBody()->transform()->SetPosition({0, -150, 30});
  idle->transform()->SetPosition({0, -150, 40});
  Step(2);
  EXPECT_FALSE(Pool::IsSpawned(flying->gameObject()));
  EXPECT_TRUE(Pool::IsSpawned(idle->gameObject()));
  EXPECT_EQ(idle->currentState, ZombieState::Idle);
  Step(2);
  EXPECT_EQ(Money(), before);
}

// A spawn point's multipliers land one frame after the spawn, on current health and damage
// only: the bar keeps hitPoints as full, and the next spawn starts from the base values.
TEST_F(ZombieTest, ApplyMultLandsOneFrameLateAndLastsOneLife) {
  GameObject* spawnerGo = scene.CreateObject("Spawner");
  spawnerGo->transform()->SetPosition({0, 1, 40});
  auto* spawner = spawnerGo->AddComponent<SpawnPoint>();
  spawner->prefabToSpawn.target = &library.GetTemplate("templates/test_zombie.json");
  spawner->overrideStats = true;
  spawner->healthMult = 2;
  spawner->damageMult = 3;
  spawner->Fire();
  ASSERT_EQ(Zombie::Active().size(), 1u);
  Zombie* zombie = Zombie::Active()[0];
  EXPECT_FLOAT_EQ(zombie->currentHP, kHitPoints);
  Step();
  EXPECT_FLOAT_EQ(zombie->currentHP, 2 * kHitPoints);
  EXPECT_FLOAT_EQ(zombie->currentDamage, 3 * kImpactDamage);
  EXPECT_FLOAT_EQ(zombie->hitPoints, kHitPoints);
  // Above hitPoints the bar reads full and stays hidden.
  zombie->AdditionalHit(15, false, {0, 0, 0});
  EXPECT_FALSE(zombie->hpBar->Shown());
  zombie->AdditionalHit(15, false, {0, 0, 0});
  EXPECT_TRUE(zombie->hpBar->Shown());
  EXPECT_FLOAT_EQ(zombie->hpBar->Fill(), 0.5f);
  // Its contact damage is the multiplied one.
  controller->forwardVelocity = 4;
  const float carBefore = CarHitPoints();
  zombie->ProcessDamage(*Toucher("Body", {0, 0.5f, 39}));
  EXPECT_FLOAT_EQ(carBefore - CarHitPoints(), 3 * kImpactDamage);
  Pool::Despawn(zombie->gameObject());
  Zombie* again = Spawn(50);
  ASSERT_EQ(again, zombie);
  Step(2);
  EXPECT_FLOAT_EQ(again->currentHP, kHitPoints);
  EXPECT_FLOAT_EQ(again->currentDamage, kImpactDamage);
}

// The attack animation's hit frame lands twice the contact damage on the nearest part.
TEST_F(ZombieTest, TheAttackEventHitsTheNearestPartForTwiceTheDamage) {
  Zombie* zombie = Spawn(3);
  const float before = CarHitPoints();
  CarPart* nearest = controller->GetClosestPart(zombie->transform()->Position());
  ASSERT_NE(nearest, nullptr);
  const float partBefore = nearest->hitPoints;
  zombie->OnAnimationEvent("Footstep");
  EXPECT_FLOAT_EQ(CarHitPoints(), before);
  zombie->OnAnimationEvent("Attack");
  EXPECT_FLOAT_EQ(partBefore - nearest->hitPoints, 2 * kImpactDamage);
  EXPECT_FLOAT_EQ(before - CarHitPoints(), 2 * kImpactDamage);
}

// An exploding zombie that touches the car blows up on the spot: the car takes its damage,
// nobody around it does.
TEST_F(ZombieTest, ABomberTouchingTheCarBlowsUpWithoutRadialDamage) {
  Zombie* bomber = Spawn(30, true);
  Zombie* neighbour = Spawn(31);
  Step();
  const Template& fx = library.GetTemplate("templates/fx/PartExplosion.json");
  const int fxBefore = SpawnedOf(scene, fx);
  controller->forwardVelocity = 0.1f;
  const float carBefore = CarHitPoints();
  bomber->ProcessDamage(*Toucher("Wheel", {0, 0.5f, 29}));
  EXPECT_FLOAT_EQ(carBefore - CarHitPoints(), kImpactDamage);
  EXPECT_EQ(bomber->currentState, ZombieState::Dead);
  EXPECT_EQ(SpawnedOf(scene, fx), fxBefore + 1);
  EXPECT_FLOAT_EQ(neighbour->currentHP, kHitPoints);
  EXPECT_EQ(neighbour->currentState, ZombieState::Idle);
}

// A bomber shot dead blows up: within 3 units every zombie takes its damage and is thrown
// away as a ragdoll and every destructible takes the damage; farther off nothing happens. A
// bomber that survives the blast blows up when one of its bones touches something else; one
// that dies from it only disperses.
TEST_F(ZombieTest, ABombersBlastHurtsWhatIsWithinThreeUnits) {
  Step(5);
  Zombie* bomber = Spawn(40, true);
  Zombie* near = Spawn(42);
  Zombie* far = Spawn(44.5f);
  Zombie* tough = Spawn(37.5f, true);
  Zombie* weak = Spawn(40, true, 1.5f);
  GameObject* crate = scene.CreateObject("Crate");
  crate->transform()->SetPosition({0, 1, 38.5f});
  crate->AddComponent<BoxCollider>();
  auto* destructible = crate->AddComponent<CountingDestructible>();
  weak->currentHP = 3;
  Step(2);  // the query sees colliders as of the last step
  const Template& fx = library.GetTemplate("templates/fx/PartExplosion.json");
  const int fxBefore = SpawnedOf(scene, fx);

  bomber->WeaponsDamage(Shot(100));
  EXPECT_EQ(bomber->currentState, ZombieState::Dead);
  EXPECT_FLOAT_EQ(near->currentHP, kHitPoints - kImpactDamage);
  EXPECT_EQ(near->currentState, ZombieState::Ragdoll);
  EXPECT_GT(near->MainBody()->Velocity().z, 0);  // away from the blast
  EXPECT_FLOAT_EQ(far->currentHP, kHitPoints);
  EXPECT_EQ(far->currentState, ZombieState::Idle);
  EXPECT_EQ(destructible->hits, 1);
  EXPECT_FLOAT_EQ(destructible->taken, kImpactDamage);
  EXPECT_EQ(tough->currentState, ZombieState::Ragdoll);
  EXPECT_LT(tough->MainBody()->Velocity().z, 0);
  EXPECT_EQ(weak->currentState, ZombieState::Dead);
  EXPECT_EQ(weak->disperseCount, 1);
  EXPECT_EQ(SpawnedOf(scene, fx), fxBefore + 1);  // the weak one did not explode

  // Its own bones touching each other do not set the survivor off; anything else does.
  tough->ChildCollided(tough->rigidbodies[1]->gameObject());
  EXPECT_EQ(tough->currentState, ZombieState::Ragdoll);
  tough->ChildCollided(crate);
  EXPECT_EQ(tough->currentState, ZombieState::Dead);
  EXPECT_EQ(SpawnedOf(scene, fx), fxBefore + 2);
  EXPECT_EQ(destructible->hits, 2);
}

// Area shots, bombers and barrels agree on what they damage: the destructible the hit collider's
// own object carries. A destructible whose only collider is on a child object is not reached
// through that child, by any of the three.
TEST_F(ZombieTest, EveryBlastDamagesTheDestructibleOnTheColliderItReaches) {
  Step(5);
  struct Blast {
    const char* what;
    float z;
    std::function<void(float z)> set_off;
  };
  const Blast blasts[] = {
      {"an area shot", 40,
       [&](float z) {
         GameObject* shell = scene.CreateObject("Shell");
         shell->transform()->SetPosition({0, 1, z});
         Projectile& p = Shot(shell, 4);
         p.properties.AOE = true;
         p.properties.radius = 3;
         p.Explode(nullptr);
       }},
      {"a bomber", 60, [&](float z) { Spawn(z, true)->WeaponsDamage(Shot(100)); }},
      {"a barrel", 80,
       [&](float z) {
         GameObject* barrel =
             Pool::Spawn(library.GetTemplate("generated/templates/hazards/Barrel.json"),
                         {-1.5f, 0, z}, Quaternion(1, 0, 0, 0));
         Step(2);
         barrel->GetComponent<ExplosiveBarrel>()->DealDamage(1000);
       }},
  };
  for (const Blast& b : blasts) {
    SCOPED_TRACE(b.what);
    GameObject* own = scene.CreateObject("Crate");
    own->transform()->SetPosition({1, 1, b.z});
    own->AddComponent<BoxCollider>();
    auto* carried = own->AddComponent<CountingDestructible>();
    GameObject* holder = scene.CreateObject("Holder");
    holder->transform()->SetPosition({-1, 1, b.z});
    auto* above = holder->AddComponent<CountingDestructible>();
    scene.CreateObject("Part", holder->transform())->AddComponent<BoxCollider>();
    Step(2);  // the query sees colliders as of the last step
    b.set_off(b.z);
    EXPECT_EQ(carried->hits, 1);
    EXPECT_EQ(above->hits, 0);
  }
}

TEST_F(ZombieTest, TheBoneRepeaterReportsContactsToItsZombie) {
  Zombie* bomber = Spawn(40, true);
  auto* repeater = bomber->rigidbodies[1]->gameObject()->GetComponent<ZombieCollisionRepeater>();
  ASSERT_NE(repeater, nullptr);
  EXPECT_EQ(repeater->zombie.Get(), bomber);
  // Not a ragdoll yet: a touch does nothing.
  repeater->OnTriggerEnter(*Toucher("Untagged", {0, 0, 80}));
  EXPECT_EQ(bomber->currentState, ZombieState::Idle);
  bomber->ForceFieldImpact({0, 1, 38});
  Collision c;
  c.collider = Toucher("Untagged", {0, 0, 90});
  repeater->OnCollisionEnter(c);
  EXPECT_EQ(bomber->currentState, ZombieState::Dead);
}

// The shield: ragdolls always; takes the car's speed from an ordinary zombie and throws every
// bone away from the shield and up; launches a bomber without hurting it; shows no effect
// during the cooldown.
TEST_F(ZombieTest, TheShieldThrowsZombiesAndLaunchesBombersUnhurt) {
  Zombie* zombie = Spawn(30);
  Zombie* bomber = Spawn(40, true);
  Zombie* weak = Spawn(50);
  controller->forwardVelocity = 8;  // after the frames the spawns took
  EXPECT_TRUE(zombie->ForceFieldImpact({0, 1, 28}));
  EXPECT_EQ(zombie->currentState, ZombieState::Ragdoll);
  EXPECT_FLOAT_EQ(zombie->currentHP, kHitPoints - 8);
  for (auto& rb : zombie->rigidbodies) {
    EXPECT_GT(rb->Velocity().z, 0);
    EXPECT_GT(rb->Velocity().y, 0);
    EXPECT_FLOAT_EQ(rb->Velocity().x, 0);
  }
  EXPECT_FALSE(zombie->ForceFieldImpact({0, 1, 28}));
  EXPECT_FLOAT_EQ(zombie->currentHP, kHitPoints - 8);

  EXPECT_TRUE(bomber->ForceFieldImpact({0, 1, 38}));
  EXPECT_FLOAT_EQ(bomber->currentHP, kHitPoints);
  EXPECT_EQ(bomber->MainBody()->gameObject()->Layer(), Layers::NameToLayer("LaunchedZombie"));
  EXPECT_EQ(bomber->GetLimb(0), bomber->MainBody()->transform());
  EXPECT_EQ(bomber->GetLimb(2), nullptr);

  // A killing blow shows the effect and disperses.
  weak->currentHP = 5;
  EXPECT_TRUE(weak->ForceFieldImpact({0, 1, 48}));
  EXPECT_EQ(weak->currentState, ZombieState::Dead);
  // A bomber raised again is back on the zombie layer.
  Pool::Despawn(bomber->gameObject());
  Zombie* again = Spawn(60, true);
  ASSERT_EQ(again, bomber);
  EXPECT_EQ(again->MainBody()->gameObject()->Layer(), Layers::NameToLayer("ZombieRagdoll"));
}

TEST_F(ZombieTest, AThrownBodyLeavesTheListsWithItsSavedPose) {
  Zombie* zombie = Spawn(30);
  Rigidbody* spine = zombie->rigidbodies[1].Get();
  const size_t colliders = zombie->colliders.size();
  zombie->AttachedRigidbodyRemove(zombie->rigidbodies[0].Get());
  ASSERT_EQ(zombie->rigidbodies.size(), 1u);
  EXPECT_EQ(zombie->rigidbodies[0].Get(), spine);
  EXPECT_EQ(zombie->localRotationsOfRB.size(), 1u);
  EXPECT_EQ(zombie->colliders.size(), colliders - 1);
  // The pose restored at despawn is the spine's own, not the removed hips'.
  spine->transform()->SetLocalRotation(math::Euler(0, 90, 0));
  Pool::Despawn(zombie->gameObject());
  EXPECT_NEAR(glm::dot(spine->transform()->LocalRotation(), Quaternion(1, 0, 0, 0)), 1.0f, 1e-5f);
}

TEST_F(ZombieTest, ARestartLeavesNoZombieActive) {
  Spawn(30);
  Spawn(32, true);
  EXPECT_EQ(Zombie::Active().size(), 2u);
  Pool::DespawnAll();
  EXPECT_TRUE(Zombie::Active().empty());
}

}  // namespace
