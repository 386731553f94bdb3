/*
 * Runs gtest cases against the object pool by spawning and despawning small in-memory templates in
 * a fresh scene. The probe component on those templates records what it sees in its callbacks, so
 * a test can read back the order in which the pool marks, poses, parents and activates an object.
 * Time passes only when a test ticks the scene, so delays and sequences are checked by counting
 * frames of 1/60 s. The later cases cover objects the pool did not create, objects destroyed
 * behind its back, and templates that fail to build or start inactive.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/Pool.h"

namespace scrap {
namespace {

/// Counts its callbacks and runs a ticking sequence while enabled, like a pooled effect.
class PoolProbe : public Component {
 public:
  int awakes = 0, enables = 0, starts = 0, disables = 0, destroys = 0, ticks = 0;
  // Copied inside OnEnable, because a check after Spawn returns could not tell whether the pool
  // had finished its work before activating the object.
  bool spawnedAtEnable = false;
  Vector3 positionAtEnable{0};
  Transform* parentAtEnable = nullptr;
  SequenceHandle ticking;

  void Awake() override { ++awakes; }
  void OnEnable() override {
    ++enables;
    spawnedAtEnable = Pool::IsSpawned(gameObject());
    positionAtEnable = transform()->Position();
    parentAtEnable = transform()->Parent();
    // Started again on each enable, since a despawn is expected to stop the running sequence.
    ticking = StartSequence(Tick());
  }
  void Start() override { ++starts; }
  void OnDisable() override { ++disables; }
  void OnDestroy() override { ++destroys; }

 private:
  // Never ends by itself. It waits before counting, so ticks rises only on frames after the
  // enable.
  Sequence Tick() {
    for (;;) {
      co_await NextFrame();
      ++ticks;
    }
  }
};
// Registration lets the templates below name the component by its type string.
SCRAP_REGISTER_COMPONENT(PoolProbe);

/// Goes back to the pool by itself after a while, as projectiles do.
class PoolSelfDespawner : public Component {
 public:
  void OnEnable() override { StartSequence(BackToPool()); }

 private:
  // At 1/60 s a frame the wait is about 30 frames; the tests run 35 to leave a margin. Despawn is
  // then called from inside a sequence that belongs to the object being disabled.
  Sequence BackToPool() {
    co_await WaitForSeconds(0.5f);
    Pool::Despawn(gameObject());
  }
};
SCRAP_REGISTER_COMPONENT(PoolSelfDespawner);

/// Spawns a few objects of another template whenever it is despawned, as a breaking crate
/// scatters debris.
class PoolScatterOnDisable : public Component {
 public:
  // Must be set before an object with this component is disabled, since OnDisable dereferences it.
  // Being static, it is shared by all instances.
  static inline const Template* debris = nullptr;
  void OnDisable() override {
    for (int i = 0; i < 20; ++i) Pool::Spawn(*debris, transform()->Position(), {1, 0, 0, 0});
  }
};
SCRAP_REGISTER_COMPONENT(PoolScatterOnDisable);

class PoolTest : public ::testing::Test {
 protected:
  // The templates are given as JSON values, so the content folder need not exist. In the nested
  // braces, the pair list becomes an object and the braces around it an array holding that one
  // object. The scale of 2 is what a reused probe must return to.
  PoolTest()
      : library("/nonexistent-content"),
        probe(
            library.AddTemplate("templates/probe.json", {{"name", "Probe"},
                                                         {"scale", 2},
                                                         {"components", {{{"type", "PoolProbe"}}}},
                                                         {"children", {{{"name", "Child"}}}}})),
        other(library.AddTemplate("templates/other.json",
                                  {{"name", "Other"}, {"components", {{{"type", "PoolProbe"}}}}})) {
  }
  // Some cases provoke warnings on purpose. The echo switch is global, so TearDown turns it back
  // on.
  void SetUp() override { Log::SetEchoToStderr(false); }
  void TearDown() override { Log::SetEchoToStderr(true); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Tick(1.0f / 60.0f);
  }
  static PoolProbe* ProbeOf(GameObject* go) { return go->GetComponent<PoolProbe>(); }

  Scene scene;
  // Must stay declared before probe and other: members are initialised in declaration order, and
  // both references come from its AddTemplate.
  ContentLibrary library;
  const Template& probe;
  const Template& other;
  const Quaternion identity{1, 0, 0, 0};
};

TEST_F(PoolTest, ADespawnedObjectIsDeactivatedAndComesBackOnTheNextSpawn) {
  GameObject* go = Pool::Spawn(probe, {1, 2, 3}, identity);
  ASSERT_NE(go, nullptr);
  PoolProbe* p = ProbeOf(go);
  EXPECT_TRUE(p->spawnedAtEnable);
  EXPECT_EQ(p->positionAtEnable, Vector3(1, 2, 3));
  Frames(3);
  EXPECT_EQ(p->starts, 1);
  // Kept to show that the sequence stands still while the object is pooled and moves again after
  // the next spawn.
  const int ticksBefore = p->ticks;
  EXPECT_GT(ticksBefore, 0);

  Pool::Despawn(go);
  EXPECT_FALSE(go->ActiveSelf());
  EXPECT_FALSE(Pool::IsSpawned(go));
  EXPECT_EQ(p->disables, 1);
  EXPECT_FALSE(p->ticking.IsRunning());
  EXPECT_EQ(go->transform()->Parent(), Pool::Manager()->Holder());
  EXPECT_EQ(scene.Find("Pool"), nullptr);  // the holder stays out of sight
  Frames(3);
  EXPECT_EQ(p->ticks, ticksBefore);

  GameObject* parent = scene.CreateObject("Slot");
  parent->transform()->SetPosition({10, 0, 0});
  go->transform()->SetLocalScale(Vector3(5));  // changed while in play
  GameObject* again = Pool::Spawn(probe, {4, 5, 6}, identity, parent->transform());
  EXPECT_EQ(again, go);
  EXPECT_TRUE(go->ActiveInHierarchy());
  EXPECT_TRUE(Pool::IsSpawned(go));
  // Still one Awake but two enables: the instance was reused, not rebuilt.
  EXPECT_EQ(p->awakes, 1);
  EXPECT_EQ(p->enables, 2);
  EXPECT_TRUE(p->spawnedAtEnable);
  EXPECT_EQ(p->positionAtEnable, Vector3(4, 5, 6));  // posed before OnEnable
  EXPECT_EQ(p->parentAtEnable, parent->transform());
  EXPECT_EQ(go->transform()->LocalScale(), Vector3(2));
  EXPECT_TRUE(p->ticking.IsRunning());
  Frames(2);
  // Start runs once in a component's life, so the second spawn must not repeat it.
  EXPECT_EQ(p->starts, 1);
  EXPECT_GT(p->ticks, ticksBefore);
  EXPECT_EQ(go->transform()->Find("Child")->gameObject()->ActiveInHierarchy(), true);
}

TEST_F(PoolTest, SpawnsReuseOnlyFreeInstancesOfTheSameTemplate) {
  GameObject* a = Pool::Spawn(probe, {}, identity);
  GameObject* b = Pool::Spawn(probe, {}, identity);
  EXPECT_NE(a, b);
  Pool::Despawn(a);
  GameObject* c = Pool::Spawn(other, {}, identity);
  // A free probe instance is waiting here, but it must not serve a different template.
  EXPECT_NE(c, a);
  EXPECT_EQ(Pool::Manager()->FreeCount(probe), 1);
  EXPECT_EQ(Pool::Spawn(probe, {}, identity), a);
  EXPECT_EQ(Pool::Manager()->FreeCount(probe), 0);
  // The three are a, b and c.
  EXPECT_EQ(Pool::Manager()->SpawnedCount(), 3);
  Pool::Despawn(a);
  Pool::Despawn(a);  // twice is harmless
  EXPECT_EQ(Pool::Manager()->FreeCount(probe), 1);
  // One disable for each of the two stays in play; the repeated despawn adds none.
  EXPECT_EQ(ProbeOf(a)->disables, 2);
}

TEST_F(PoolTest, DelayedDespawnCountsGameTime) {
  GameObject* go = Pool::Spawn(probe, {}, identity);
  scene.Clock().timeScale = 0.5f;
  Pool::Despawn(go, 0.5f);  // one real second at half speed
  // 50 frames are 0.83 real seconds, or 0.42 game seconds at half speed, short of the 0.5 delay.
  // The 15 further frames bring it to 0.54.
  Frames(50);
  EXPECT_TRUE(Pool::IsSpawned(go));
  Frames(15);
  EXPECT_FALSE(Pool::IsSpawned(go));
  EXPECT_FALSE(go->ActiveSelf());
  EXPECT_EQ(ProbeOf(go)->disables, 1);
}

TEST_F(PoolTest, ADelayedDespawnIsCancelledByAnEarlierDespawnOrReplaced) {
  GameObject* go = Pool::Spawn(probe, {}, identity);
  Pool::Despawn(go, 0.5f);
  Pool::Despawn(go);
  EXPECT_EQ(Pool::Spawn(probe, {}, identity), go);
  // One second, well past the 0.5 s delay set during the object's previous stay.
  Frames(60);
  EXPECT_TRUE(Pool::IsSpawned(go));  // the old delay died with the despawn

  Pool::Despawn(go, 2.0f);
  Pool::Despawn(go, 0.25f);  // the later call wins
  // A third of a second: past the 0.25 s delay, far from the 2 s one it replaced.
  Frames(20);
  EXPECT_FALSE(Pool::IsSpawned(go));
  EXPECT_EQ(ProbeOf(go)->disables, 2);
}

TEST_F(PoolTest, AnObjectCanSendItselfBackFromASequence) {
  const Template& bullet = library.AddTemplate("templates/bullet.json",
                                               {{"components", {{{"type", "PoolSelfDespawner"}}}}});
  GameObject* go = Pool::Spawn(bullet, {}, identity);
  Frames(35);
  EXPECT_FALSE(Pool::IsSpawned(go));
  EXPECT_EQ(Pool::Spawn(bullet, {}, identity), go);
  Frames(35);
  EXPECT_FALSE(Pool::IsSpawned(go));
}

TEST_F(PoolTest, DespawnAllReturnsEverySpawnedObject) {
  GameObject* parent = scene.CreateObject("Parent");
  std::vector<GameObject*> out = {
      Pool::Spawn(probe, {}, identity), Pool::Spawn(probe, {}, identity, parent->transform()),
      Pool::Spawn(other, {}, identity), Pool::Spawn(other, {}, identity)};
  // One object is already back and another has a delay pending when DespawnAll runs; both must
  // still end with exactly one disable.
  Pool::Despawn(out[3]);
  Pool::Despawn(out[0], 10.0f);
  Pool::DespawnAll();
  for (GameObject* go : out) {
    EXPECT_FALSE(Pool::IsSpawned(go));
    EXPECT_FALSE(go->ActiveSelf());
    EXPECT_EQ(ProbeOf(go)->disables, 1);
  }
  EXPECT_EQ(parent->transform()->ChildCount(), 0);
  EXPECT_EQ(Pool::Manager()->SpawnedCount(), 0);
  EXPECT_EQ(Pool::Manager()->FreeCount(probe), 2);
  EXPECT_EQ(Pool::Manager()->FreeCount(other), 2);
  Frames(1);
  // Takes a free probe, so the object count below does not grow.
  EXPECT_NE(Pool::Spawn(probe, {}, identity), nullptr);
  EXPECT_EQ(scene.ObjectCount(), 8);  // parent, holder, two probes with a child each, two others
}

TEST_F(PoolTest, ObjectsSpawnedWhileDespawningAllStayOut) {
  const Template& crate = library.AddTemplate(
      "templates/crate.json", {{"components", {{{"type", "PoolScatterOnDisable"}}}}});
  PoolScatterOnDisable::debris = &other;
  std::vector<GameObject*> crates;
  for (int i = 0; i < 3; ++i) crates.push_back(Pool::Spawn(crate, {}, identity));
  // Each crate's OnDisable spawns 20 objects while DespawnAll is still at work, so the set of
  // spawned objects grows under it. The 3 × 20 newcomers must survive this call.
  Pool::DespawnAll();
  for (GameObject* c : crates) EXPECT_FALSE(Pool::IsSpawned(c));
  EXPECT_EQ(Pool::Manager()->SpawnedCount(), 60);
  EXPECT_EQ(Pool::Manager()->FreeCount(crate), 3);
  Pool::DespawnAll();  // now the debris goes back too
  EXPECT_EQ(Pool::Manager()->SpawnedCount(), 0);
  EXPECT_EQ(Pool::Manager()->FreeCount(other), 60);
}

TEST_F(PoolTest, DespawningAForeignObjectDestroysItWithAWarning) {
  GameObject* stranger = scene.CreateObject("Stranger");
  // The Ref turns false once the object is destroyed, where the raw pointer would dangle.
  Ref<GameObject> ref(stranger);
  LogCapture log;
  Pool::Despawn(stranger);
  EXPECT_TRUE(log.Contains("warning: Pool: Stranger was not spawned by the pool"));
  Frames(1);
  EXPECT_FALSE(ref);

  // A child of a pooled object is not itself pooled.
  GameObject* go = Pool::Spawn(probe, {}, identity);
  Ref<GameObject> child(go->transform()->Find("Child")->gameObject());
  Pool::Despawn(child.Get());
  Frames(1);
  EXPECT_FALSE(child);
  EXPECT_TRUE(Pool::IsSpawned(go));
}

TEST_F(PoolTest, ADestroyedPooledObjectIsDroppedFromThePool) {
  GameObject* live = Pool::Spawn(probe, {}, identity);
  GameObject* waiting = Pool::Spawn(probe, {}, identity);
  Ref<GameObject> liveRef(live), waitingRef(waiting);
  Pool::Despawn(waiting);
  scene.Destroy(live);
  // The pool must cope with losing its holder: the next despawn needs a new one to park objects
  // under.
  scene.Destroy(Pool::Manager()->Holder()->gameObject());  // takes the waiting one with it
  Frames(1);
  ASSERT_FALSE(liveRef);
  ASSERT_FALSE(waitingRef);
  EXPECT_EQ(Pool::Manager()->SpawnedCount(), 0);
  EXPECT_EQ(Pool::Manager()->FreeCount(probe), 0);
  GameObject* fresh = Pool::Spawn(probe, {}, identity);
  ASSERT_NE(fresh, nullptr);
  // A count of one shows a newly built object; a reused one would have been enabled before.
  EXPECT_EQ(ProbeOf(fresh)->enables, 1);
  Pool::Despawn(fresh);  // under a new holder
  EXPECT_TRUE(fresh->transform()->Parent() == Pool::Manager()->Holder());
  EXPECT_EQ(Pool::Spawn(probe, {}, identity), fresh);
  Pool::DespawnAll();  // nothing dead is touched
}

TEST_F(PoolTest, ADestroyedObjectIsNotMistakenForANewOneAtTheSameAddress) {
  // Repeated because the allocator may, but need not, hand the freed address to the next object. A
  // pool that recognised objects by bare address would then report the stranger as spawned.
  for (int i = 0; i < 20; ++i) {
    GameObject* go = Pool::Spawn(probe, {}, identity);
    scene.DestroyImmediate(go);
    GameObject* stranger = scene.CreateObject("Stranger");
    EXPECT_FALSE(Pool::IsSpawned(stranger));
    scene.DestroyImmediate(stranger);
  }
}

TEST_F(PoolTest, ATemplateThatDoesNotBuildSpawnsNothing) {
  const Template& bad =
      library.AddTemplate("templates/bad.json", {{"components", {{{"type", "NoSuchComponent"}}}}});
  LogCapture log;
  EXPECT_EQ(Pool::Spawn(bad, {}, identity), nullptr);
  EXPECT_TRUE(log.Contains("unknown component"));
  // The failed build leaves no half-made object behind, and no holder either.
  EXPECT_EQ(scene.ObjectCount(), 0);
}

TEST_F(PoolTest, AnInactiveTemplateRootComesBackInactive) {
  const Template& dormant = library.AddTemplate(
      "templates/dormant.json", {{"active", false}, {"components", {{{"type", "PoolProbe"}}}}});
  GameObject* go = Pool::Spawn(dormant, {}, identity);
  EXPECT_FALSE(go->ActiveSelf());
  // Being spawned is separate from being active, so the despawn below must work on an object that
  // was inactive all along.
  EXPECT_TRUE(Pool::IsSpawned(go));
  Pool::Despawn(go);
  EXPECT_EQ(Pool::Spawn(dormant, {}, identity), go);
  EXPECT_FALSE(go->ActiveSelf());
  // Neither spawn activated the object, so OnEnable never ran.
  EXPECT_EQ(ProbeOf(go)->enables, 0);
}

}  // namespace
}  // namespace scrap
