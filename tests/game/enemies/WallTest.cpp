// Walls from the shipped content in front of the fixture car: what the car's body, area damage
// and the shield do to them, and how they come back from the pool.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "HazardFixture.h"
#include "game/core/EventManager.h"
#include "platform/Nav.h"

using namespace scrap;
using namespace scrap::test;

namespace {

class WallTest : public HazardFixture {
 protected:
  void SetUp() override {
    BuildCar();
    Step(25);
  }
  /// Drives the car into a wall standing ahead until it breaks (or time runs out).
  bool RamUntilBroken(Wall* wall, int maxSteps = 150) {
    body->SetVelocity({0, 0, 8});
    // Ends as soon as the wall breaks, so callers see the state right after the break, before the
    // car drives on.
    for (int i = 0; i < maxSteps && !wall->Broken(); ++i) Step();
    return wall->Broken();
  }
  static bool ChunksInAuthoredPlaces(const Wall& wall) {
    for (size_t i = 0; i < wall.chunks.size(); ++i) {
      const Transform* t = wall.chunks[i]->transform();
      if (glm::distance(t->LocalPosition(), wall.chunkPositions[i]) > 1e-5f) return false;
      // A quaternion and its negative describe the same rotation, hence the absolute value; a
      // result near 1 means the rotations match.
      if (std::abs(glm::dot(t->LocalRotation(), wall.chunkRotations[i])) < 1 - 1e-5f)
        return false;
      // Chunks are kinematic until the wall breaks, so a reassembled wall needs them frozen and
      // switched on as well as in place.
      if (!wall.chunks[i]->IsKinematic() || !wall.chunks[i]->gameObject()->ActiveSelf())
        return false;
    }
    return true;
  }
  // The whole mesh and the fractured one are alternatives: exactly one is shown. The collider, the
  // navigation obstacle and the target point go with the whole one, so all five have to be
  // restored together.
  static bool Intact(const Wall& wall) {
    return !wall.Broken() && wall.mesh->gameObject()->ActiveSelf() &&
           !wall.fracturedParent->gameObject()->ActiveSelf() && wall.col->Enabled() &&
           wall.obstacle->Enabled() && wall.targetPoint->gameObject()->ActiveSelf();
  }
};

TEST_F(WallTest, TheCarBodyBreaksItDamagingTheTouchingPartPushingBackAndPayingOnce) {
  Wall* wall = Spawn<Wall>(kPlank, {0, 0, 6});
  ASSERT_NE(wall, nullptr);
  ASSERT_FALSE(wall->chunks.empty());
  Step();
  const auto before = PartHealth();
  const int balance = money->moneyCount;
  ASSERT_TRUE(RamUntilBroken(wall));
  // Straight into one part, not through the car's impact: exactly the wall's damage.
  int hurt = 0;
  for (const auto& [part, hp] : before) {
    // Parts the wall did not touch must keep their exact health, so any difference counts as a
    // hit.
    if (part->hitPoints == hp) continue;
    ++hurt;
    EXPECT_FLOAT_EQ(part->hitPoints, hp - wall->hitDamage);
  }
  EXPECT_EQ(hurt, 1);
  // The push shows in the car's velocity only after another step.
  Step();
  EXPECT_LT(body->Velocity().z, 0.0f) << "pushed back";
  EXPECT_FALSE(wall->mesh->gameObject()->ActiveSelf());
  EXPECT_TRUE(wall->fracturedParent->gameObject()->ActiveSelf());
  EXPECT_FALSE(wall->col->Enabled());
  EXPECT_FALSE(wall->obstacle->Enabled());
  for (const Ref<Rigidbody>& c : wall->chunks) EXPECT_FALSE(c->IsKinematic());
  Step(60);  // the car drives on through the chunks
  EXPECT_EQ(money->moneyCount, balance + wall->moneyReward);
}

TEST_F(WallTest, AreaDamageBreaksItAtZeroAndABrokenWallTakesNoMore) {
  Wall* wall = Spawn<Wall>(kPlank, {0, 0, 30});
  const int balance = money->moneyCount;
  ASSERT_FLOAT_EQ(wall->currentHitPoints, 15.0f);
  struct Hit {
    float damage, hpAfter;
    bool broken;
  };
  // 15 - 10 leaves 5 and the wall stands; the next 10 takes it to -5 and breaks it. The third hit
  // changes nothing, so the health stays at -5 and is not clamped to zero.
  for (const Hit& h : {Hit{10, 5, false}, Hit{10, -5, true}, Hit{10, -5, true}}) {
    wall->DealDamage(h.damage);
    EXPECT_FLOAT_EQ(wall->currentHitPoints, h.hpAfter);
    EXPECT_EQ(wall->Broken(), h.broken);
  }
  Step(3);
  EXPECT_EQ(money->moneyCount, balance + wall->moneyReward);
  // Broken by the car in the meantime does not pay a second time either.
  wall->Explode(Vector3(0));
  Step(3);
  EXPECT_EQ(money->moneyCount, balance + wall->moneyReward);
}

TEST_F(WallTest, ChunksNearTheBlastFlyAndFarOnesOnlyGetTheExtraPush) {
  Wall* wall = Spawn<Wall>(kConcrete, {0, 0, 30});
  const Vector3 origin = wall->BlastOrigin();
  // No step follows, so the chunks are still where the blast found them and their distances to the
  // origin are the ones it used.
  wall->Explode(Vector3(0, 0, 0.9f));
  for (const Ref<Rigidbody>& c : wall->chunks) {
    const float d = glm::distance(c->transform()->Position(), origin);
    const Vector3 v = c->Velocity();
    if (d >= 3.5f) {
      // The extra push is an impulse of 0.9, so its speed depends on the mass: a chunk of mass 0.5
      // gets 1.8.
      EXPECT_NEAR(glm::length(v), 0.9f / c->Mass(), 1e-3f) << c->gameObject()->Name();
    } else if (d <= 2.0f) {
      // Takes the extra push away first; what is left is the blast's own share. Chunks between 2
      // and 3.5 are not checked, as they lie close to the edge of the blast.
      EXPECT_GT(glm::length(v - Vector3(0, 0, 0.9f / c->Mass())), 0.5f / c->Mass() - 1e-3f)
          << c->gameObject()->Name();
    }
  }
}

TEST_F(WallTest, ItComesBackFromThePoolWholeWithItsChunksInTheirAuthoredPlaces) {
  Wall* wall = Spawn<Wall>(kConcrete, {0, 0, 30});
  ASSERT_TRUE(ChunksInAuthoredPlaces(*wall));
  wall->ApplyMult(2.0f, 3.0f);
  // The multipliers take effect on the next step, not in the call itself.
  Step();
  EXPECT_FLOAT_EQ(wall->currentHitPoints, 2.0f * wall->hitPoints);
  EXPECT_FLOAT_EQ(wall->currentDamage, 3.0f * wall->hitDamage);
  wall->DealDamage(1000);
  Step(40);  // chunks fall and scatter
  EXPECT_FALSE(ChunksInAuthoredPlaces(*wall));
  EXPECT_TRUE(Pool::IsSpawned(wall->gameObject()));
  // A full despawn delay on top of the 40 steps already taken, so the wall is surely past its 5 s,
  // while the check before it shows it was not taken back early.
  Step(static_cast<int>(Wall::kDespawnDelay / kStep));
  EXPECT_FALSE(Pool::IsSpawned(wall->gameObject())) << "back in the pool 5 s after the break";

  Wall* again = Spawn<Wall>(kConcrete, {0, 0, 40});
  ASSERT_EQ(again, wall) << "the pool reuses it";
  EXPECT_TRUE(Intact(*again));
  EXPECT_TRUE(ChunksInAuthoredPlaces(*again));
  // Back to the authored values, although this same object was doubled and tripled in its last
  // life.
  EXPECT_FLOAT_EQ(again->currentHitPoints, again->hitPoints);
  EXPECT_FLOAT_EQ(again->currentDamage, again->hitDamage) << "multipliers do not compound";
}

TEST_F(WallTest, ARestartRestoresAWallThatIsStillOut) {
  Wall* wall = Spawn<Wall>(kPlank, {0, 0, 30});
  wall->DealDamage(100);
  Step(20);
  // Nothing steps between the event and the checks, so the wall must be whole again by the time
  // the event returns.
  EventManager::OnRestart.Raise();
  EXPECT_TRUE(Intact(*wall));
  EXPECT_TRUE(ChunksInAuthoredPlaces(*wall));
}

TEST_F(WallTest, TheShieldBreaksItWithAnExtraPushAndFlashesWhereItTouched) {
  Wall* wall = Spawn<Wall>(kPlank, {0, 0, 30});
  const int balance = money->moneyCount;
  // The bubble's radius of 1.5 reaches z 27.5 here, clear of the wall. After the move it reaches
  // 29.9 at a height of 2, while the wall's foot at (0, 0, 30) is about 2.6 from its centre. Only
  // a test against the block itself can find the contact.
  RecordingForceField* shield = MakeShield({0, 2, 26});
  ASSERT_FALSE(wall->Broken());
  // Touching the wall's block with the wall's foot outside the bubble.
  shield->transform()->SetPosition({0, 2, 28.4f});
  for (int i = 0; i < 5 && !wall->Broken(); ++i) Step();
  ASSERT_TRUE(wall->Broken());
  ASSERT_EQ(shield->impacts.size(), 1u);
  auto* sphere = shield->gameObject()->GetComponent<SphereCollider>();
  // The flash belongs on the surface of the bubble, so its distance from the centre equals the
  // radius.
  EXPECT_NEAR(glm::distance(shield->impacts[0], shield->transform()->Position()),
              sphere->Radius(), 1e-3f)
      << "on the bubble, towards the wall";
  // Every chunk, near or far, moves away along the car's forward.
  for (const Ref<Rigidbody>& c : wall->chunks) EXPECT_GT(c->Velocity().z, 0.0f);
  Step(3);
  EXPECT_EQ(money->moneyCount, balance + wall->moneyReward);
}

TEST_F(WallTest, TheDumpListsActiveWallsWithTheirState) {
  Wall* a = Spawn<Wall>(kPlank, {0, 0, 30});
  Spawn<Wall>(kConcrete, {0, 0, 50});
  a->DealDamage(100);
  nlohmann::json dump;
  ScriptHooks::CollectDump(dump);
  ASSERT_TRUE(dump.contains("destructibles"));
  const nlohmann::json& list = dump["destructibles"];
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["kind"], "wall");
  EXPECT_TRUE(list[0]["broken"]);
  // Index 2 is z, which ties this entry to the plank wall spawned at 30.
  EXPECT_FLOAT_EQ(list[0]["position"][2].get<float>(), 30.0f);
  EXPECT_FALSE(list[1]["broken"]);
  // An untouched concrete wall reports its full 40 hit points.
  EXPECT_FLOAT_EQ(list[1]["hp"].get<float>(), 40.0f);
  Pool::DespawnAll();
  // Emptied first, so that entries from the earlier dump cannot be mistaken for new ones.
  dump = {};
  ScriptHooks::CollectDump(dump);
  EXPECT_TRUE(dump["destructibles"].empty());
}

}  // namespace
