/*
 * Fires pooled bullets and missiles into small physics scenes and checks what they damage, when
 * they explode and when they go back to the pool. A test spawns a projectile, sets its properties,
 * advances the scene with Step or StepFor and then reads the counters of the recording zombies and
 * destructibles. A finished projectile can still be read through its old pointer, so
 * Pool::IsSpawned, not a null check, tells whether its flight is over. Bullets fly at the velocity
 * a test gives them, while missiles are started by LaunchMissile and steer themselves.
 */
#include <gtest/gtest.h>

#include "CombatFixture.h"

using namespace scrap;
using namespace scrap::test;

namespace {

class ProjectileTest : public CombatFixture {
 protected:
  /// A bullet from the pool at `at` flying at `velocity` with the given record.
  Projectile* Shoot(Vector3 at, Vector3 velocity, const ProjectileProperties& props) {
    GameObject* go = Pool::Spawn(Bullet(), at, Quaternion(1, 0, 0, 0));
    Projectile* p = go->GetComponent<Projectile>();
    p->rb->SetVelocity(velocity);
    // The whole record is replaced, so nothing an earlier flight left in the pooled bullet
    // survives. AdjustScale has to come after it because it scales by the record's sizeMult.
    p->properties = props;
    p->AdjustScale();
    return p;
  }
  /// A static floor on the road layer, top at y = 0.
  void Floor() {
    GameObject* road = scene.CreateObject("Road");
    road->SetLayer(Layers::NameToLayer("Road"));
    road->transform()->SetPosition(Vector3(0, -0.5f, 0));
    road->AddComponent<BoxCollider>()->SetSize(Vector3(20, 1, 200));
  }
};

TEST_F(ProjectileTest, ADirectHitDamagesTheZombieOnceAndGoesBackToThePool) {
  RecordingZombie* zombie = MakeZombie(Vector3(0, 1, 6));
  ProjectileProperties props;
  props.damage = 5;
  props.gravityMult = 0;
  Projectile* p = Shoot(Vector3(0, 1, 0), Vector3(0, 0, 30), props);
  // At 30 units a second the zombie 6 units ahead is reached in about 0.2 s. The rest of the
  // second gives a wrongly repeated hit time to show up.
  StepFor(1.0f);
  EXPECT_EQ(zombie->weaponHits, 1);
  EXPECT_TRUE(p->hasExploded);
  EXPECT_FALSE(Pool::IsSpawned(p->gameObject()));
  // A second explosion of the same flight does nothing.
  p->Explode(zombie);
  EXPECT_EQ(zombie->weaponHits, 1);
}

TEST_F(ProjectileTest, AreaDamageHitsZombiesOnlyThroughTheBlastAndEveryDestructibleInRange) {
  // The blast goes off near z = 6 with radius 3, so it reaches to about z = 9. That takes in the
  // zombie at 8 and the barrel 1.5 to the side, and leaves out the zombie at 14 and the barrel at
  // 16.
  RecordingZombie* hit = MakeZombie(Vector3(0, 1, 6));
  RecordingZombie* beside = MakeZombie(Vector3(0, 1, 8));
  RecordingZombie* outside = MakeZombie(Vector3(0, 1, 14));
  RecordingDestructible* barrel = MakeDestructible(Vector3(1.5f, 1, 6));
  RecordingDestructible* farBarrel = MakeDestructible(Vector3(0, 1, 16));
  ProjectileProperties props;
  props.AOE = true;
  props.radius = 3;
  props.damage = 7;
  props.gravityMult = 0;
  Shoot(Vector3(0, 1, 0), Vector3(0, 0, 30), props);
  StepFor(1.0f);
  EXPECT_EQ(hit->weaponHits, 1) << "the zombie touched is hit by the blast only, not twice";
  EXPECT_EQ(beside->weaponHits, 1);
  EXPECT_EQ(outside->weaponHits, 0);
  EXPECT_EQ(farBarrel->damage.size(), 0u);
  ASSERT_EQ(barrel->damage.size(), 1u);
  EXPECT_FLOAT_EQ(barrel->damage[0], 7);
}

TEST_F(ProjectileTest, AreaDamageDrawsEachDestructiblesDamageFromTheRange) {
  std::vector<RecordingDestructible*> barrels;
  // The barrels stand at x = -3 to 2, one unit ahead of the blast centre. The farthest is about
  // 3.2 units away, well inside the radius of 6, so each one must be hit.
  for (int i = 0; i < 6; ++i)
    barrels.push_back(MakeDestructible(Vector3(static_cast<float>(i - 3), 0, 3)));
  Step();
  GameObject* go = Pool::Spawn(Bullet(), Vector3(0, 0, 2), Quaternion(1, 0, 0, 0));
  Projectile* p = go->GetComponent<Projectile>();
  p->properties.AOE = true;
  p->properties.radius = 6;
  p->properties.damageRange = true;
  p->properties.damageMin = 10;
  p->properties.damageMax = 20;
  // Called directly, without a flight or a contact, so the damage recorded comes from this one
  // blast.
  p->AreaDamage();
  // The start values lie outside the 10 to 20 range on the far sides, so the first barrel replaces
  // both.
  float lo = 100, hi = 0;
  for (RecordingDestructible* b : barrels) {
    ASSERT_EQ(b->damage.size(), 1u);
    EXPECT_GE(b->damage[0], 10);
    EXPECT_LE(b->damage[0], 20);
    lo = std::min(lo, b->damage[0]);
    hi = std::max(hi, b->damage[0]);
  }
  // One draw shared by the six barrels would make this difference 0.
  EXPECT_GT(hi - lo, 0.01f) << "drawn per target";
}

TEST_F(ProjectileTest, ABouncingShotExplodesOnItsLastGroundContactOrAtOnceOnAZombie) {
  Floor();
  ProjectileProperties props;
  props.bounce = true;
  props.bounceCount = 3;
  props.AOE = true;
  props.radius = 1;
  // Dropped onto the floor: it bounces off the road until its third contact.
  GameObject* go = Pool::Spawn(Bullet(), Vector3(0, 2, 0), Quaternion(1, 0, 0, 0));
  Projectile* p = go->GetComponent<Projectile>();
  p->properties = props;
  // A full bounce combined by maximum does not depend on the floor's own material, so the bullet
  // keeps rebounding until its third contact instead of settling on the road.
  go->GetComponent<Collider>()->SetMaterial(
      {0.0f, 1.0f, PhysicsCombine::Average, PhysicsCombine::Maximum});
  int seenBounces = 0;
  // The count is read before each step and only while the bullet is spawned, so the contact that
  // explodes it is never sampled. The step limit ends the loop if it never explodes.
  for (int i = 0; i < 400 && Pool::IsSpawned(go); ++i) {
    seenBounces = std::max(seenBounces, p->bounces);
    Step();
  }
  EXPECT_FALSE(Pool::IsSpawned(go)) << "exploded";
  EXPECT_EQ(seenBounces, 2) << "two contacts survived, the third exploded it";

  RecordingZombie* zombie = MakeZombie(Vector3(0, 1, 5));
  props.gravityMult = 0;
  // The record still allows bounces, with bounceCount 3, so an explosion on this first contact
  // shows that a zombie bypasses the count.
  Projectile* q = Shoot(Vector3(0, 1, 0), Vector3(0, 0, 20), props);
  StepFor(0.5f);
  EXPECT_FALSE(Pool::IsSpawned(q->gameObject())) << "a zombie contact explodes it at once";
  EXPECT_EQ(zombie->weaponHits, 1) << "through the blast";
}

TEST_F(ProjectileTest, ATriggerOnTheWayExplodesABulletUnlessItIsASpawnPoint) {
  struct Case {
    const char* layer;
    bool explodes;
  };
  for (const Case& c : {Case{"Default", true}, Case{"SpawnPoint", false}}) {
    SCOPED_TRACE(c.layer);
    GameObject* zone = scene.CreateObject("Zone");
    zone->SetLayer(Layers::NameToLayer(c.layer));
    zone->transform()->SetPosition(Vector3(0, 1, 4));
    auto* sphere = zone->AddComponent<SphereCollider>();
    sphere->SetIsTrigger(true);
    sphere->SetRadius(1.5f);
    ProjectileProperties props;
    props.gravityMult = 0;
    // The zone spans z = 2.5 to 5.5 and the bullet covers 10 units in half a second, so it passes
    // right through unless the trigger stops it.
    Projectile* p = Shoot(Vector3(0, 1, 0), Vector3(0, 0, 20), props);
    StepFor(0.5f);
    EXPECT_EQ(!Pool::IsSpawned(p->gameObject()), c.explodes);
    Pool::DespawnAll();
    // The first zone must be gone before the next case, or it would explode the bullet that is
    // meant to pass a spawn point.
    scene.Destroy(zone);
    Step();
  }
}

TEST_F(ProjectileTest, BulletsDespawnAfterFiveSecondsAndScaleWithTheRecord) {
  ProjectileProperties floating;
  floating.gravityMult = 0;
  // High up and at 1 unit a second it meets nothing, so only its lifetime can end the flight. The
  // checks at 4.9 s and 5.1 s lie on either side of the limit.
  Projectile* p = Shoot(Vector3(0, 50, 0), Vector3(0, 0, 1), floating);
  GameObject* go = p->gameObject();
  StepFor(4.9f);
  EXPECT_TRUE(Pool::IsSpawned(go));
  StepFor(0.2f);
  EXPECT_FALSE(Pool::IsSpawned(go));

  GameObject* t = scene.CreateObject("Traced");
  auto* trail = t->AddComponent<TrailRenderer>();
  trail->style.startWidth = 0.2f;
  auto* traced = t->AddComponent<Projectile>();
  traced->trail = trail;
  traced->properties.sizeMult = 2;
  traced->AdjustScale();
  EXPECT_EQ(t->transform()->LocalScale(), Vector3(2));
  EXPECT_FLOAT_EQ(trail->style.widthMultiplier, 0.4f);
  traced->properties.sizeMult = 0.5f;
  traced->AdjustScale();
  // The width is 0.2 × 0.5 = 0.1. Scaling the 0.4 left by the first call would give 0.2 instead.
  EXPECT_FLOAT_EQ(trail->style.widthMultiplier, 0.1f) << "the authored width is remembered";
}

TEST_F(ProjectileTest, ExtraGravityPullsABulletDownByTheRecordsFactor) {
  ProjectileProperties half;
  half.gravityMult = 0.5f;
  Projectile* p = Shoot(Vector3(0, 50, 0), Vector3(0, 0, 0), half);
  Step();  // Start takes the world's gravity
  // Measuring from here keeps whatever the first step did out of the result. The expected change
  // over the next second is -9.81 × 0.5 = -4.9.
  const float v0 = p->rb->Velocity().y;
  StepFor(1.0f);
  EXPECT_NEAR(p->rb->Velocity().y - v0, -9.81f * 0.5f, 0.3f);
}

class MissileTest : public CombatFixture {
 protected:
  Projectile* Launch(Vector3 at) {
    GameObject* go = Pool::Spawn(Missile(), at, Quaternion(1, 0, 0, 0));
    Projectile* m = go->GetComponent<Projectile>();
    m->properties.AOE = true;
    m->properties.radius = 1.5f;
    m->LaunchMissile(1);
    return m;
  }
};

TEST_F(MissileTest, AMissileHomesOntoAMovingTargetAhead) {
  RecordingZombie* zombie = MakeZombie(Vector3(0, 1, 14), true);
  RecordingZombie* behind = MakeZombie(Vector3(0, 1, -3));
  Projectile* m = Launch(Vector3(0, 3, 0));
  bool found = false;
  for (int i = 0; i < 250 && Pool::IsSpawned(m->gameObject()); ++i) {
    // The target walks across the road.
    zombie->transform()->SetPosition(zombie->transform()->Position() + Vector3(0, 0, 0.02f));
    // Checked on every step, so the aim may not slip from the target point to another transform
    // during the flight.
    if (m->missileTarget) {
      found = true;
      EXPECT_EQ(m->missileTarget.Get(), zombie->chest) << "it aims at the target point";
    }
    Step();
  }
  EXPECT_TRUE(found);
  EXPECT_FALSE(Pool::IsSpawned(m->gameObject()));
  EXPECT_EQ(zombie->weaponHits, 1);
  EXPECT_EQ(behind->weaponHits, 0);
}

TEST_F(MissileTest, WithNothingAheadAMissileBlowsItselfUpAfterItsSearches) {
  MakeZombie(Vector3(0, 1, -4));  // behind it: never chosen
  Projectile* m = Launch(Vector3(0, 3, 0));
  // The launch phase (0.5 s), then 30 searches 0.1 s apart; the 31st search ends it.
  StepFor(3.3f);
  // The 31st search falls at about 0.5 + 30 × 0.1 = 3.5 s, so this check at 3.3 s comes before it
  // and the next one, at 3.7 s, after it.
  EXPECT_TRUE(Pool::IsSpawned(m->gameObject()));
  EXPECT_FALSE(m->missileTarget);
  StepFor(0.4f);
  EXPECT_FALSE(Pool::IsSpawned(m->gameObject())) << "self-destructed in the air";
  EXPECT_FALSE(m->rb) << "the pooled missile lost its body";
}

TEST_F(MissileTest, AMissileWhoseTargetIsGoneSearchesAgainAndKeepsFlying) {
  RecordingZombie* first = MakeZombie(Vector3(0, 1, 12));
  Projectile* m = Launch(Vector3(0, 1, 0));
  for (int i = 0; i < 100 && !m->missileTarget; ++i) Step();
  ASSERT_TRUE(m->missileTarget);
  // The target is switched off, not destroyed, so the missile has to notice an inactive target
  // whose object still exists.
  first->gameObject()->SetActive(false);
  RecordingZombie* second = MakeZombie(Vector3(0, 1, 9));
  Step(3);
  EXPECT_TRUE(Pool::IsSpawned(m->gameObject()));
  // This zombie is made without a target point, so the missile aims at its own transform.
  for (int i = 0; i < 100 && m->missileTarget.Get() != second->transform(); ++i) Step();
  EXPECT_EQ(m->missileTarget.Get(), second->transform());
  StepFor(2.0f);
  EXPECT_EQ(second->weaponHits, 1);
}

}  // namespace
