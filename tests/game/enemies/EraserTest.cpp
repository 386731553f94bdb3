// The cleanup volume below the road: what falls into it, and what becomes of it.
#include <gtest/gtest.h>

#include "HazardFixture.h"
#include "game/car/CarController.h"
#include "game/enemies/Eraser.h"
#include "game/enemies/ZombieData.h"

using namespace scrap;
using namespace scrap::test;

namespace {

class EraserTest : public HazardFixture {
 protected:
  EraserTest() {
    GameObject* go = scene.CreateStaged("Eraser");
    // With no offset set, the box spans y -35 to -25, so a body placed at y -20 starts clear above
    // it and has to fall in.
    go->transform()->SetPosition({0, -30, 40});
    go->AddComponent<BoxCollider>()->SetSize({50, 10, 50});
    go->GetComponent<BoxCollider>()->SetIsTrigger(true);
    go->AddComponent<Eraser>();
    scene.Activate(go);
  }
  /// A falling body: a root with a child box collider.
  static void Falling(GameObject* root, GameObject* collider) {
    root->AddComponent<Rigidbody>();
    collider->AddComponent<BoxCollider>();
  }
  // Long enough for a body starting about five units above the volume to reach it. The checks that
  // follow read only the end state.
  void FallThrough() { Step(150); }
};

TEST_F(EraserTest, AZombieGoesBackToThePoolWholeByItsTaggedCollider) {
  // The body sits on the root while the tag and collider sit on the child, so the contact comes
  // from Hips but the whole root must go back.
  library.AddTemplate("templates/test_zombie.json",
                      {{"name", "Zombie"},
                       {"components", {{{"type", "Rigidbody"}}}},
                       {"children",
                        {{{"name", "Hips"},
                          {"tag", ZombieData::tag},
                          {"components", {{{"type", "BoxCollider"}}}}}}}});
  GameObject* zombie = Pool::Spawn(library.GetTemplate("templates/test_zombie.json"), {0, -20, 40},
                                   Quaternion(1, 0, 0, 0));
  FallThrough();
  EXPECT_FALSE(Pool::IsSpawned(zombie));
  // A pooled object has to survive for its next spawn, so destroying it would be as wrong as
  // leaving it out.
  EXPECT_FALSE(zombie->IsDestroyQueued());
}

TEST_F(EraserTest, LooseObjectsAreDestroyedAndPooledOnesGoBack) {
  GameObject* loose = scene.CreateStaged("Debris");
  loose->transform()->SetPosition({0, -20, 40});
  GameObject* shard = scene.CreateStaged("Shard", loose->transform());
  Falling(loose, shard);
  scene.Activate(loose);
  // The reference reads false once its object is destroyed; the raw pointer must not be used after
  // the fall.
  Ref<GameObject> looseRef(loose);
  ExplosiveBarrel* barrel = Spawn<ExplosiveBarrel>(kBarrel, {0, -20, 45});
  // A spawned barrel is held in place as a kinematic body, so it is released by hand to drop like
  // the debris.
  barrel->rb->SetIsKinematic(false);
  barrel->rb->SetUseGravity(true);
  FallThrough();
  EXPECT_FALSE(looseRef) << "destroyed";
  EXPECT_FALSE(Pool::IsSpawned(barrel->gameObject()));
  EXPECT_FALSE(barrel->gameObject()->IsDestroyQueued());
}

TEST_F(EraserTest, ThePlayersCarIsNeverTakenForDebris) {
  GameObject* car = scene.CreateStaged("Car");
  car->transform()->SetPosition({0, -20, 40});
  GameObject* block = scene.CreateStaged("Block", car->transform());
  Falling(car, block);
  // The controller is what sets this rig apart from the loose debris of the test before: same root
  // body, same child box, same starting place.
  car->AddComponent<CarController>();
  scene.Activate(car);
  Ref<GameObject> carRef(car), blockRef(block);
  FallThrough();
  EXPECT_TRUE(carRef);
  EXPECT_TRUE(blockRef);
  EXPECT_FALSE(car->IsDestroyQueued());
  // Being switched off, as wall chunks are, would also count as losing the block.
  EXPECT_TRUE(block->ActiveSelf());
}

TEST_F(EraserTest, AWallChunkIsSwitchedOffAndBackInItsPlaceWhenTheWallIsReassembled) {
  Wall* wall = Spawn<Wall>(kPlank, {0, -24, 40});  // it stands over the volume: no road there
  wall->DealDamage(100);
  FallThrough();
  int off = 0;
  for (const Ref<Rigidbody>& c : wall->chunks) {
    // Asserted before the dereference, since a destroyed chunk would leave an empty reference
    // here.
    ASSERT_TRUE(c) << "never destroyed";
    if (!c->gameObject()->ActiveSelf()) ++off;
  }
  EXPECT_EQ(off, static_cast<int>(wall->chunks.size()));
  // Going back to the pool is what reassembles the wall; no new spawn is needed before the chunks
  // are checked.
  Pool::Despawn(wall->gameObject());
  for (size_t i = 0; i < wall->chunks.size(); ++i) {
    EXPECT_TRUE(wall->chunks[i]->gameObject()->ActiveSelf());
    EXPECT_EQ(wall->chunks[i]->transform()->LocalPosition(), wall->chunkPositions[i]);
  }
}

}  // namespace
