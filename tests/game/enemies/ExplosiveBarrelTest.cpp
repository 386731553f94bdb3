// Barrels from the shipped content: what sets them off, what their blast reaches, chains of
// them, and the shield batting them away.
#include <gtest/gtest.h>

#include "HazardFixture.h"
#include "game/enemies/Zombie.h"
#include "game/enemies/ZombieData.h"

using namespace scrap;
using namespace scrap::test;

namespace {

/// A zombie that remembers the hits it took.
class BlastTestZombie : public Zombie {
 public:
  struct HitRecord {
    float force;
    bool byCar;
    Vector3 push;
  };
  std::vector<HitRecord> hits;
  // Only records the hit and does not call the base class, so the test sees the blast's arguments
  // without the zombie reacting to them.
  void AdditionalHit(float hitForce, bool byCar, const Vector3& force) override {
    hits.push_back({hitForce, byCar, force});
  }
};

class ExplosiveBarrelTest : public HazardFixture {
 protected:
  /// Barrels standing on the road at the given places along it.
  std::vector<ExplosiveBarrel*> Row(std::initializer_list<float> zs) {
    std::vector<ExplosiveBarrel*> out;
    for (float z : zs) out.push_back(Spawn<ExplosiveBarrel>(kBarrel, {0, 0, z}));
    Step();  // the first physics step sees them
    return out;
  }
  /// A zombie whose tagged collider is a trigger, as on the real ones (a zombie switches its
  /// solid bone colliders off while it walks).
  BlastTestZombie* MakeZombie(const Vector3& at) {
    // Built staged and activated at the end, so the zombie comes alive with its tagged child
    // already in place.
    GameObject* root = scene.CreateStaged("Zombie");
    root->transform()->SetPosition(at);
    auto* zombie = root->AddComponent<BlastTestZombie>();
    GameObject* hips = scene.CreateStaged("Hips", root->transform());
    hips->SetTag(ZombieData::tag);
    hips->SetLayer(Layers::NameToLayer("ZombieRagdoll"));
    hips->transform()->SetLocalPosition({0, 1, 0});
    // Kinematic, so the hips stay at the height of 1 given above instead of dropping; their box
    // then covers y 0.6 to 1.4.
    hips->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* box = hips->AddComponent<BoxCollider>();
    box->SetSize({0.4f, 0.8f, 0.4f});
    box->SetIsTrigger(true);
    scene.Activate(root);
    return zombie;
  }
  // Also valid after the barrel has exploded: a pooled barrel goes back to the pool and its
  // pointer stays good.
  static bool Out(const ExplosiveBarrel* b) { return Pool::IsSpawned(b->gameObject()); }
};

TEST_F(ExplosiveBarrelTest, TheCarBodySetsItOffDestroyingABodyBlockAndPushingTheCarBack) {
  BuildCar(false);
  Step(25);
  // Raised to meet the front body block above the front wheel.
  ExplosiveBarrel* barrel = Spawn<ExplosiveBarrel>(kBarrel, {0, 0.8f, 5});
  ASSERT_NE(barrel, nullptr);
  // Taken before the impact, because the part list shrinks when a part is destroyed and the loss
  // could no longer be read from it.
  const auto before = PartHealth();
  const size_t partsBefore = controller->destructibleParts.size();
  body->SetVelocity({0, 0, 8});
  // Stops at the step of the explosion, so the velocity below is the one the push has just given;
  // it was +8 on the way in.
  for (int i = 0; i < 100 && Out(barrel); ++i) Step();
  ASSERT_FALSE(Out(barrel)) << "exploded and back in the pool";
  EXPECT_LT(body->Velocity().z, 0.0f) << "pushed back";
  EXPECT_EQ(Active(kBlast), 1);
  // One 40-point part took the 100 and is gone; no other part was touched by the contact.
  int destroyed = 0, hurt = 0;
  for (const auto& [part, hp] : before) {
    if (part->IsDestroyed()) {
      ++destroyed;
      EXPECT_FLOAT_EQ(hp, 40.0f) << part->gameObject()->Name();
    } else if (part->hitPoints != hp) {
      ++hurt;
    }
  }
  EXPECT_GE(destroyed, 1);
  EXPECT_EQ(hurt, 0);
  EXPECT_LT(controller->destructibleParts.size(), partsBefore);
}

TEST_F(ExplosiveBarrelTest, ALooseBarrelExplodesWhenItReachesTheRoad) {
  ExplosiveBarrel* barrel =
      Spawn<ExplosiveBarrel>("generated/templates/hazards/LooseBarrel.json", {0, 3, 40});
  // Declared outside the loop because the count is checked too: a barrel that went off on spawning
  // would end the loop after a step or so.
  int steps = 0;
  for (; steps < 100 && Out(barrel); ++steps) Step();
  EXPECT_FALSE(Out(barrel));
  EXPECT_GT(steps, 10) << "it fell first";
  EXPECT_EQ(Active(kBlast), 1);
}

TEST_F(ExplosiveBarrelTest, OneBarrelSetsOffEveryBarrelItsChainReaches) {
  // The third stands beyond the first's reach and goes up with the second; the fourth is out
  // of everyone's reach.
  std::vector<ExplosiveBarrel*> row = Row({40, 41.7f, 43.4f, 50});
  Wall* wall = Spawn<Wall>(kPlank, {0, 0, 44.5f});
  Step();
  // A barrel starts with 30 hit points, so this takes the first one to exactly zero, which is
  // enough to set it off.
  row[0]->DealDamage(30);
  EXPECT_FALSE(Out(row[0]));
  EXPECT_FALSE(Out(row[1]));
  EXPECT_FALSE(Out(row[2]));
  EXPECT_TRUE(Out(row[3]));
  // Untouched health shows that the blast missed the fourth barrel, not merely that the barrel
  // survived it.
  EXPECT_FLOAT_EQ(row[3]->currentHitPoints, 30.0f);
  EXPECT_EQ(Active(kBlast), 3) << "one effect per barrel";
  EXPECT_TRUE(wall->Broken()) << "30 from the third barrel's blast breaks a plank wall";
}

TEST_F(ExplosiveBarrelTest, TwoBarrelsInEachOthersReachExplodeOnceEach) {
  // With 30 the blast takes the second barrel to zero, and its own blast then reaches back to the
  // first. With 500 it is hurt but stays out, so only one effect plays.
  for (float health : {30.0f, 500.0f}) {
    SCOPED_TRACE(health);
    std::vector<ExplosiveBarrel*> pair = Row({40, 41});
    for (ExplosiveBarrel* b : pair) b->currentHitPoints = health;
    // Called directly, so the first barrel goes off whatever its health, even at 500.
    pair[0]->Explode();
    const bool secondGoes = health <= ExplosiveBarrel::kBlastDamage;
    EXPECT_FALSE(Out(pair[0]));
    EXPECT_EQ(Out(pair[1]), !secondGoes);
    EXPECT_EQ(Active(kBlast), secondGoes ? 2 : 1);
    pair[0]->DealDamage(30);  // a late blast on a barrel already gone
    EXPECT_EQ(Active(kBlast), secondGoes ? 2 : 1);
    // Clears the surviving barrel and the effects, since the next round counts its effects from
    // zero.
    Pool::DespawnAll();
  }
}

TEST_F(ExplosiveBarrelTest, ALongChainResolvesInOneCallWithoutNesting) {
  std::vector<ExplosiveBarrel*> row;
  for (int i = 0; i < 150; ++i)
    row.push_back(Spawn<ExplosiveBarrel>(kBarrel, {0, 0, 40.0f + 2.0f * static_cast<float>(i)}));
  Step();
  // No step follows before the checks, so all 150 barrels, set 2 apart, must be gone by the time
  // this call returns.
  row.front()->DealDamage(100);
  for (ExplosiveBarrel* b : row) EXPECT_FALSE(Out(b));
  EXPECT_EQ(Active(kBlast), 150);
}

TEST_F(ExplosiveBarrelTest, TheBlastHitsZombiesWithAPushAwayFromTheBarrel) {
  std::vector<ExplosiveBarrel*> one = Row({40});
  BlastTestZombie* near = MakeZombie({0, 0, 42});
  BlastTestZombie* far = MakeZombie({0, 0, 46});
  Step();
  // The near zombie stands 2 from the barrel and the far one 6, one on each side of the edge of
  // the blast's reach.
  one[0]->DealDamage(30);
  ASSERT_EQ(near->hits.size(), 1u);
  EXPECT_FLOAT_EQ(near->hits[0].force, 30.0f);
  EXPECT_FALSE(near->hits[0].byCar);
  // The push has a fixed length of 10; the zombie stands at a greater z than the barrel, so away
  // from it means positive z.
  EXPECT_NEAR(glm::length(near->hits[0].push), 10.0f, 1e-3f);
  EXPECT_GT(near->hits[0].push.z, 0.0f);
  EXPECT_TRUE(far->hits.empty());
}

TEST_F(ExplosiveBarrelTest, HealthAndContactDamageFollowTheSpawnMultipliersAndResetOnReuse) {
  ExplosiveBarrel* b = Spawn<ExplosiveBarrel>(kBarrel, {0, 0, 40});
  // The multipliers wait for the next step, so the health read right after the call is still the
  // authored 30. After the step it is 30 * 2 = 60, and the contact damage is 100 * 0.5 = 50.
  b->ApplyMult(2.0f, 0.5f);
  EXPECT_FLOAT_EQ(b->currentHitPoints, 30.0f) << "one frame later";
  Step();
  EXPECT_FLOAT_EQ(b->currentHitPoints, 60.0f);
  EXPECT_FLOAT_EQ(b->currentDamage, 50.0f);
  // 60 - 30 leaves 30, so the barrel stays out; the second hit brings it to zero.
  b->DealDamage(30);
  EXPECT_TRUE(Out(b));
  b->DealDamage(30);
  EXPECT_FALSE(Out(b));
  ExplosiveBarrel* again = Spawn<ExplosiveBarrel>(kBarrel, {0, 0, 60});
  // The reset checks mean something only if the pool hands back the very object that was
  // multiplied and exploded.
  ASSERT_EQ(again, b);
  EXPECT_FLOAT_EQ(again->currentHitPoints, 30.0f);
  EXPECT_FLOAT_EQ(again->currentDamage, 100.0f);
  EXPECT_FALSE(again->Exploded());
}

TEST_F(ExplosiveBarrelTest, TheShieldKnocksAStationaryBarrelLooseAsAProjectileThatExplodesNext) {
  ExplosiveBarrel* standing = Spawn<ExplosiveBarrel>(kBarrel, {0, 0, 40});
  Step();
  // With a radius of 1.5 the bubble reaches z 37.5 here, short of the barrel. Moving it to 38.5
  // brings its front to z 40, so contact starts with the move.
  RecordingForceField* shield = MakeShield({0, 1, 36});
  shield->transform()->SetPosition({0, 1, 38.5f});
  for (int i = 0; i < 5 && Out(standing); ++i) Step();
  ASSERT_FALSE(Out(standing)) << "swapped for a loose copy";
  EXPECT_EQ(Active(kBlast), 0) << "the shield never sets a barrel off";
  ASSERT_EQ(shield->impacts.size(), 1u);
  EXPECT_NEAR(shield->impacts[0].y, 0.5f, 1e-3f);

  // The loose copy is a different object, so it has to be looked up among the scene's roots.
  // Checking that it is out of the pool skips the standing barrel, which has gone back.
  ExplosiveBarrel* loose = nullptr;
  for (GameObject* go : scene.Roots())
    if (auto* b = go->GetComponent<ExplosiveBarrel>(); b && Out(b)) loose = b;
  ASSERT_NE(loose, nullptr);
  EXPECT_FALSE(loose->rb->IsKinematic());
  EXPECT_EQ(loose->gameObject()->Layer(), Layers::NameToLayer("Projectile"));
  EXPECT_FLOAT_EQ(loose->gravityMult, 0.5f);
  // 8 forward, 3 + 5 up, plus the car's velocity (the fixture car stands still).
  const Vector3 v = loose->rb->Velocity();
  // The wide tolerance leaves room for what gravity has taken off between the swap and this
  // reading.
  EXPECT_NEAR(v.z, 8.0f, 0.5f);
  EXPECT_NEAR(v.y, 8.0f, 0.5f);
  EXPECT_GT(glm::length(loose->rb->AngularVelocity()), 0.0f);
  for (int i = 0; i < 200 && Out(loose); ++i) Step();
  EXPECT_FALSE(Out(loose)) << "explodes where it comes down";
  EXPECT_EQ(Active(kBlast), 1);
}

TEST_F(ExplosiveBarrelTest, ALooseBarrelBattedByTheShieldFliesBackMirrored) {
  ExplosiveBarrel* b = Spawn<ExplosiveBarrel>(kBarrel, {0, 3, 40});
  // Puts a barrel that normally stands still into the loose, flying state by hand, so that the
  // reflection can be tested without a collision.
  b->stationary = false;
  b->rb->SetIsKinematic(false);
  b->rb->SetVelocity({1, 2, -6});
  b->rb->SetAngularVelocity({0, 1, 0});
  b->ShieldReflect(nullptr);
  // From (1, 2, -6) to (0, 7, 6): the sideways speed is gone, 5 is added upwards, and the forward
  // speed and the spin change sign.
  EXPECT_NEAR(b->rb->Velocity().x, 0.0f, 1e-4f);
  EXPECT_NEAR(b->rb->Velocity().y, 7.0f, 1e-4f);
  EXPECT_NEAR(b->rb->Velocity().z, 6.0f, 1e-4f);
  EXPECT_NEAR(b->rb->AngularVelocity().y, -1.0f, 1e-4f);
}

TEST_F(ExplosiveBarrelTest, ABarrelNotFromThePoolIsSwitchedOffWhenItExplodes) {
  // Instantiated straight from the template, so the pool has no record of this copy and could not
  // take it back.
  GameObject* go = library.GetTemplate(kBarrel).Instantiate(scene, {0, 0, 40}, {1, 0, 0, 0});
  auto* b = go->GetComponent<ExplosiveBarrel>();
  b->fromPool = false;
  b->DealDamage(30);
  EXPECT_FALSE(go->ActiveSelf());
  // Switched off but still in the scene: nothing queues it for destruction.
  EXPECT_FALSE(go->IsDestroyQueued());
}

}  // namespace
