#include <gtest/gtest.h>

#include <vector>

#include "CarFixture.h"
#include "game/car/CameraManager.h"
#include "game/car/Smoke.h"
#include "game/combat/AbilityManager.h"
#include "game/core/MainManager.h"
#include "platform/Pool.h"
#include "platform/VirtualCamera.h"

using namespace scrap;
using namespace scrap::test;

namespace {

// The fixture car (wheels 2 and 7, body blocks 12 13 16 17, cabin core 14-15, Engine_1 on 22,
// Engine_2 on 27) settled on the road, with a counter on OnPlayerDead.
class CarDamageTest : public DeathCountingCarTest {
 protected:
  void Build(bool engines = true) {
    BuildCar(engines);
    Step(25);
  }
  /// The part built for the module anchored on slot n (the side module when side is true).
  CarPart* PartAt(int n, bool side = false) {
    Module* m = side ? S(n)->sideModuleInserted.Get() : S(n)->moduleInserted.Get();
    if (!m && !side) m = S(n)->sideModuleInserted.Get();  // wheels
    return m && m->objectInScene ? m->objectInScene->GetComponent<CarPart>() : nullptr;
  }
  /// A module built from a test part template of the given type.
  Module* InstallPart(const std::string& name, const std::string& partType, MountType mount, int n,
                      bool doubleSlotted = false) {
    const std::string path = "templates/test_" + name + ".json";
    library.AddTemplate(path, {{"name", name},
                               {"layer", "Body"},
                               {"components",
                                {{{"type", "BoxCollider"}, {"size", {0.4, 0.2, 0.2}}},
                                 {{"type", "CarPart"},
                                  {"partType", partType},
                                  {"integrity", 10},
                                  {"mass", 0.5},
                                  {"destructionEffectGO", "templates/fx/PartExplosion.json"}}}}});
    Module* m = MakeModule(mount, {1, 1}, 5, doubleSlotted);
    m->prefabToSpawn.target = &library.GetTemplate(path);
    m->LoadModule(S(n), 5);
    return m;
  }
  /// Spawned copies of a template that are out of the pool.
  std::vector<GameObject*> Spawned(const std::string& templatePath) {
    std::vector<GameObject*> out;
    const Template* t = &library.GetTemplate(templatePath);
    for (GameObject* go : scene.Roots()) {
      if (go->SourceTemplate() == t && Pool::IsSpawned(go)) out.push_back(go);
    }
    return out;
  }
  /// The flying copies of a body block's two halves.
  std::vector<GameObject*> BlockHalves() {
    std::vector<GameObject*> out = Spawned("generated/templates/car/debris/Block_1_HalfBack.json");
    for (GameObject* go : Spawned("generated/templates/car/debris/Block_1_HalfFront.json"))
      out.push_back(go);
    return out;
  }
  /// Steps frames, noting the time of every frame in which parts were destroyed and of the
  /// first OnPlayerDead.
  struct Breakup {
    std::vector<float> times;
    float deadAt = -1;
  };
  Breakup Watch(int frames) {
    Breakup b;
    int active = ActiveParts();
    for (int i = 1; i <= frames; ++i) {
      Step();
      const int now = ActiveParts();
      const float t = static_cast<float>(i) * kStep;
      if (now < active) b.times.push_back(t);
      active = now;
      if (dead->count > 0 && b.deadAt < 0) b.deadAt = t;
    }
    return b;
  }
  int ActiveParts() {
    int n = 0;
    for (auto& ref : controller->parts) n += ref && !ref->IsDestroyed() ? 1 : 0;
    return n;
  }
};

TEST_F(CarDamageTest, AnImpactPushesBackAndDownAndHurtsTheNearestPartHalfAsMuchDuringTheBoost) {
  Build();
  CarPart* block = PartAt(13);
  ASSERT_NE(block, nullptr);
  const float mass = body->Mass();
  struct Case {
    bool boost;
    float damage;
    float forceMult;
    float forwardVelocity;
    float hitPointsLost;
    Vector3 push;  // velocity change of the body
  };
  const Case cases[] = {
      {false, 30, 10, 0, 30, {0, -2, -10}},  // forceMult: back by it, down by a fifth of it
      {true, 30, 10, 0, 15, {0, -2, -10}},   // the boost halves the damage only
      {true, 40, 0, 0, 20, {0, -50, 0}},
      {false, 0, 0, 6, 0, {0, -50, -6}},  // no force given: back by the car's own speed
  };
  for (const Case& c : cases) {
    block->hitPoints = block->integrity;
    body->SetVelocity(Vector3(0));
    body->SetAngularVelocity(Vector3(0));
    controller->boostMode = c.boost;
    controller->forwardVelocity = c.forwardVelocity;
    controller->Impact(block->transform()->Position(), c.damage, c.forceMult);
    const Vector3 dv = body->Velocity();
    // The settled car leans a little, so its axes are nearly the world's.
    EXPECT_NEAR(dv.x, 0, 0.02f);
    EXPECT_NEAR(dv.y, c.push.y / mass, 0.02f) << c.damage << " boost " << c.boost;
    EXPECT_NEAR(dv.z, c.push.z / mass, 0.02f) << c.damage << " boost " << c.boost;
    EXPECT_FLOAT_EQ(block->integrity - block->hitPoints, c.hitPointsLost)
        << c.damage << " boost " << c.boost;
    EXPECT_FALSE(block->IsDestroyed());
  }
}

TEST_F(CarDamageTest, TheClosestPartIsTheNearestStillOnTheCarAndTheEarlierOneOnATie) {
  // Parts made by hand at known places under the module holder.
  std::vector<Transform*> old = controller->moduleHolder->Children();
  for (Transform* t : old) scene.DestroyImmediate(t->gameObject());
  auto add = [&](const char* name, Vector3 local, float integrity) {
    GameObject* go = scene.CreateObject(name, controller->moduleHolder.Get());
    go->transform()->SetLocalPosition(local);
    auto* p = go->AddComponent<CarPart>();
    p->integrity = integrity;
    p->hitPoints = integrity;
    return p;
  };
  controller->UpdateParts(false);
  EXPECT_EQ(controller->GetClosestPart(Vector3(0)), nullptr) << "no parts: none";
  // a and b stand in the same place: an exact tie.
  CarPart* a = add("A", {0, 0, 1}, 10);
  CarPart* b = add("B", {0, 0, 1}, 10);
  CarPart* c = add("C", {0, 1, 0}, 10);
  CarPart* hard = add("Indestructible", {0, 0, 0}, 0);
  controller->UpdateParts(false);
  const Vector3 h = controller->moduleHolder->Position();
  struct Case {
    Vector3 at;
    CarPart* expected;
  };
  const Case cases[] = {
      {h + Vector3(0, 0, 1), a},   // on a and b: the first in the list
      {h + Vector3(0, -2, 3), a},  // far off, still a tie
      {h + Vector3(0, 0.8f, 0.1f), c},
      {h + Vector3(0, 0, 0.3f), a},  // nearest is the indestructible part, never picked
  };
  for (const Case& k : cases) {
    EXPECT_EQ(controller->GetClosestPart(k.at), k.expected)
        << k.at.x << " " << k.at.y << " " << k.at.z;
  }
  (void)hard;
  a->gameObject()->SetActive(false);  // destroyed, list not refreshed yet
  EXPECT_EQ(controller->GetClosestPart(h + Vector3(0, 0, 1)), b);
}

int weaponsDestroyed = 0;
int utilitiesDestroyed = 0;
// Stands in for the ability buttons: counts the destroyed weapons and utilities it is told of.
class CountingAbilities : public AbilityManager {
 public:
  void WeaponDestroyed(CarPart&) override { ++weaponsDestroyed; }
  void UtilityDestroyed(CarPart&) override { ++utilitiesDestroyed; }
};

TEST_F(CarDamageTest, ABodyBlockTakesItsSideModuleTheDoubledNeighbourAndThePartAboveAlong) {
  BuildCar(true);
  InstallPart("SideGun", "Weapon", MountType::Side, 13);
  InstallPart("DoubleShield", "Utility", MountType::Side, 14, true);
  InstallPart("TopGun", "Weapon", MountType::Top, 23);
  InstallPart("SingleSide", "Utility", MountType::Side, 12);  // not double-slotted
  Step(25);
  weaponsDestroyed = utilitiesDestroyed = 0;
  GameObject* registry = scene.CreateObject("Registry");
  registry->AddComponent<MainManager>();
  registry->AddComponent<CountingAbilities>();
  const size_t before = controller->parts.size();

  CarPart* block = PartAt(13);
  CarPart* side = PartAt(13, true);
  CarPart* doubled = PartAt(14, true);
  CarPart* top = PartAt(23);
  ASSERT_TRUE(block && side && doubled && top);
  EXPECT_EQ(block->TryGetDoubled(-1), doubled);
  EXPECT_EQ(block->GetUpperPart(), top);
  EXPECT_EQ(PartAt(12)->TryGetDoubled(-1), nullptr)
      << "the side module on 13 is not double-slotted";
  EXPECT_EQ(PartAt(16)->GetUpperPart(), nullptr) << "nothing above 16";
  EXPECT_EQ(PartAt(12)->GetUpperPart(), PartAt(22)) << "an engine on top counts";

  block->GetHit(39);
  EXPECT_FALSE(block->IsDestroyed());
  block->GetHit(1);
  for (CarPart* p : {block, side, doubled, top})
    EXPECT_TRUE(p->IsDestroyed()) << p->gameObject()->Name();
  for (int n : {12, 14, 16, 17, 22, 27}) EXPECT_FALSE(PartAt(n)->IsDestroyed()) << n;
  EXPECT_FALSE(PartAt(12, true)->IsDestroyed()) << "a side module one slot over stays";
  EXPECT_EQ(weaponsDestroyed, 2);
  EXPECT_EQ(utilitiesDestroyed, 1);
  EXPECT_EQ(Spawned("templates/fx/PartExplosion.json").size(), 4u) << "one effect each";
  EXPECT_EQ(controller->parts.size(), before - 4);
  EXPECT_FALSE(controller->isDead);

  // A destroyed part ignores further blows: no second effect.
  block->GetHit(100);
  EXPECT_EQ(Spawned("templates/fx/PartExplosion.json").size(), 4u);
  // The effects go back to the pool once they have played.
  Step(50);
  EXPECT_TRUE(Spawned("templates/fx/PartExplosion.json").empty());
}

// A destroyed body block takes the piece resting on it along, but never the cabin core (either
// of its two cells) nor another body block: the chain stops there and the car lives on.
TEST_F(CarDamageTest, TheCabinCoreAndBodyBlocksSurviveTheBlockUnderThem) {
  BuildCar(true);
  for (int n : {3, 4, 5}) Install("generated/templates/car/BodyBlock.json", MountType::Middle, n);
  Step(25);
  CarPart* core = PartAt(14);
  ASSERT_TRUE(core && core->partType == PartType::Core);
  struct Case {
    int below, above;
  };
  for (Case c : {Case{4, 14}, Case{5, 15}, Case{3, 13}}) {
    SCOPED_TRACE("block " + std::to_string(c.below) + " under slot " + std::to_string(c.above));
    CarPart* block = PartAt(c.below);
    CarPart* upper = S(c.above)->moduleInserted ? PartAt(c.above) : core;
    ASSERT_TRUE(block && upper);
    EXPECT_EQ(block->GetUpperPart(), nullptr);
    const float hp = upper->hitPoints;
    block->GetHit(block->integrity);
    EXPECT_TRUE(block->IsDestroyed());
    EXPECT_FALSE(upper->IsDestroyed());
    EXPECT_FLOAT_EQ(upper->hitPoints, hp) << "not even scratched";
  }
  EXPECT_FALSE(core->IsDestroyed());
  EXPECT_FALSE(controller->blowUpRoutine.IsRunning());
  Step(60);
  EXPECT_FALSE(controller->isDead);
  EXPECT_EQ(dead->count, 0);
  EXPECT_EQ(ActiveParts(), 9) << "the nine parts of the fixture car, the three lost blocks gone";
}

TEST_F(CarDamageTest, DestroyedPartsStopCountingInWeightAndEnginePower) {
  Build();
  const float base = controller->baseMaxSpeed;
  EXPECT_FLOAT_EQ(controller->engineForce, 80 + 60 / 2);
  const float mass = body->Mass();
  PartAt(27)->GetHit(PartAt(27)->integrity);  // Engine_2 (80, tech 2)
  EXPECT_FLOAT_EQ(controller->engineForce, 60);
  EXPECT_FLOAT_EQ(controller->maxSpeed, base + 2.5f);
  Step();
  EXPECT_FLOAT_EQ(body->Mass(), mass - 1.2f);
  // The block under Engine_1 takes it along.
  PartAt(12)->GetHit(40);
  EXPECT_FLOAT_EQ(controller->engineForce, 0);
  EXPECT_FLOAT_EQ(controller->maxSpeed, base);
  Step();
  EXPECT_FLOAT_EQ(body->Mass(), mass - 1.2f - 1 - 1);
  // A lost wheel leaves the drive.
  ASSERT_EQ(controller->wheels.size(), 2u);
  PartAt(2)->GetHit(20);
  EXPECT_EQ(controller->wheels.size(), 1u);
}

TEST_F(CarDamageTest, DebrisIsThrownOffTheCarOnItsOwnLayerAndGoesBackToThePoolAfterFiveSeconds) {
  Build();
  CarPart* block = PartAt(16);
  const Vector3 at = block->transform()->Position();
  block->GetHit(40);
  std::vector<GameObject*> pieces = BlockHalves();
  ASSERT_EQ(pieces.size(), 2u);
  const int debris = Layers::NameToLayer("Debris");
  for (GameObject* p : pieces) {
    EXPECT_EQ(p->transform()->Parent(), nullptr) << "not under the car";
    EXPECT_EQ(p->Layer(), debris);
    auto* rb = p->GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_FLOAT_EQ(rb->Mass(), 0.1f);
    EXPECT_TRUE(p->GetComponent<Collider>()->Enabled());
    EXPECT_NEAR(glm::distance(p->transform()->Position(), at), 0.12f, 0.01f)
        << "starts where its piece was";
    EXPECT_NEAR(p->transform()->LossyScale().z, 0.24f, 1e-4f);
  }
  const Vector3 carVelocity = body->Velocity();
  Step(25);  // 0.5 s
  for (GameObject* p : pieces) {
    EXPECT_GT(glm::distance(p->transform()->Position(), block->transform()->Position()), 0.5f);
  }
  EXPECT_LT(glm::length(body->Velocity() - carVelocity), 0.5f) << "debris does not shove the car";
  Step(220);  // 4.9 s after the destruction
  EXPECT_EQ(BlockHalves().size(), 2u);
  Step(10);  // 5.1 s
  EXPECT_TRUE(BlockHalves().empty());

  // A car destroyed again reuses the copies.
  controller->ResetCar();
  Step();
  PartAt(16)->GetHit(40);
  EXPECT_EQ(BlockHalves().size(), 2u);
  for (const char* half : {"HalfBack", "HalfFront"}) {
    const std::string path =
        std::string("generated/templates/car/debris/Block_1_") + half + ".json";
    EXPECT_EQ(Pool::Manager()->FreeCount(library.GetTemplate(path)), 0) << half;
  }
}

TEST_F(CarDamageTest, TheBlowUpBreaksOnePartAtATimeOverAboutASecondAndRaisesPlayerDeadOnce) {
  Build();
  ASSERT_EQ(controller->destructibleParts.size(), 9u);
  const float interval = 1.0f / 9.0f;
  controller->StartBlowUp();
  EXPECT_TRUE(controller->blowUpRoutine.IsRunning());
  EXPECT_EQ(ActiveParts(), 9) << "waits before the first part";
  const Breakup b = Watch(100);
  // Nine parts in the copy; two engines go with the blocks under them and are skipped without
  // a wait, so seven steps; the cabin core's destruction starts no second blow-up.
  ASSERT_EQ(b.times.size(), 7u);
  float last = 0;
  for (float t : b.times) {
    EXPECT_NEAR(t - last, interval, CarFixture::kStep + 1e-4f);
    last = t;
  }
  EXPECT_NEAR(b.deadAt, b.times.back(), 1e-4f) << "dead as the last part goes";
  EXPECT_LT(b.deadAt, 1.0f);
  EXPECT_EQ(dead->count, 1);
  EXPECT_TRUE(controller->isDead);
  EXPECT_TRUE(body->IsKinematic());
  EXPECT_EQ(ActiveParts(), 0);
  EXPECT_FALSE(controller->blowUpRoutine.IsRunning());
  controller->StartBlowUp();  // a dead car does not die again
  Step(60);
  EXPECT_EQ(dead->count, 1);

  // ResetCar brings everything back and stops a blow-up that is still running.
  controller->ResetCar();
  controller->Dock();
  EXPECT_EQ(ActiveParts(), 9);
  EXPECT_FALSE(controller->isDead);
  controller->StartBlowUp();
  Step(10);
  controller->ResetCar();
  EXPECT_FALSE(controller->blowUpRoutine.IsRunning());
  Step(60);
  EXPECT_EQ(dead->count, 1);
  EXPECT_EQ(ActiveParts(), 9);
}

TEST_F(CarDamageTest, LosingTheCabinCoreBlowsTheCarUp) {
  Build();
  CarPart* core = PartAt(14);
  ASSERT_EQ(core->partType, PartType::Core);
  core->GetHit(99);
  EXPECT_FALSE(controller->blowUpRoutine.IsRunning());
  core->GetHit(1);
  EXPECT_TRUE(core->IsDestroyed());
  EXPECT_TRUE(controller->blowUpRoutine.IsRunning());
  // A blow on the core while it is already gone changes nothing.
  core->GetHit(50);
  Step(60);
  EXPECT_TRUE(controller->isDead);
  EXPECT_EQ(dead->count, 1);
  EXPECT_EQ(ActiveParts(), 0);
  // A blow on a wreck hurts nothing and still shakes nothing loose.
  controller->Impact(car->transform()->Position(), 30, 0);
  EXPECT_EQ(dead->count, 1);
}

TEST_F(CarDamageTest, AHitShakesTheCameraLightlyAndADestructionHardThenTheHitsShakeFollows) {
  Build();
  GameObject* cameras = scene.CreateObject("Cameras");
  auto* cams = cameras->AddComponent<CameraManager>();
  cams->noisePerlinModule = cameras->AddComponent<NoisePerlin>();
  CarPart* block = PartAt(13);
  controller->Impact(block->transform()->Position(), 10, 0);
  EXPECT_FLOAT_EQ(cams->startingIntensity, 1.0f);
  EXPECT_FLOAT_EQ(cams->shakeTimerTotal, 0.35f);
  block->GetHit(30);  // walls and barrels hit parts directly: the destruction's own shake
  EXPECT_FLOAT_EQ(cams->startingIntensity, 3.0f);
  EXPECT_FLOAT_EQ(cams->shakeTimerTotal, 0.3f);
  // An impact that destroys its part shakes for the destruction, then for the hit, which
  // replaces it, as designed.
  controller->Impact(PartAt(16)->transform()->Position(), 40, 0);
  EXPECT_TRUE(PartAt(16)->IsDestroyed());
  EXPECT_FLOAT_EQ(cams->startingIntensity, 1.0f);
}

TEST_F(CarDamageTest, ScrapingASparkSurfaceThrowsSparksUnderTheContactUntilItEnds) {
  Build();
  ParticleSystem* sparks = controller->sparksFX.Get();
  ASSERT_NE(sparks, nullptr);
  EXPECT_FALSE(sparks->IsPlaying());
  // A bump of road (the levels' road layer is the spark layer) pressed against the underside
  // of the block at 13.
  CarPart* block = PartAt(13);
  const Vector3 at = block->transform()->Position();
  GameObject* kerb = scene.CreateObject("Kerb");
  kerb->SetLayer(Layers::NameToLayer("Road"));
  kerb->transform()->SetPosition(at - Vector3(0, 0.33f, 0));
  kerb->AddComponent<BoxCollider>()->SetSize({2, 0.2f, 0.3f});
  Step(3);
  ASSERT_TRUE(sparks->IsPlaying());
  EXPECT_FLOAT_EQ(controller->sparksFXpos.x, 0.0f);
  EXPECT_NEAR(controller->sparksFXpos.y, at.y - 0.24f + 0.1f, 0.06f) << "just above the contact";
  EXPECT_NEAR(controller->sparksFXpos.z, at.z, 0.3f);
  EXPECT_LT(glm::distance(sparks->transform()->Position(), controller->sparksFXpos), 1e-4f);
  kerb->transform()->SetPosition(at - Vector3(0, 3, 0));
  Step(2);
  EXPECT_FALSE(sparks->IsPlaying());
}

TEST(SmokeTest, ATrailLetsGoOfItsProjectileAndComesBackOnlyAfterItsLastParticle) {
  Scene scene;
  GameObject* projectile = scene.CreateObject("Projectile");
  projectile->transform()->SetPosition({0, 0, 5});
  GameObject* trail = scene.CreateObject("Trail", projectile->transform());
  trail->transform()->SetLocalPosition({0, 0, -0.5f});
  auto* ps = trail->AddComponent<ParticleSystem>();
  ps->main.startLifetime = {0.5f, 0.5f};
  ps->main.looping = true;
  auto* smoke = trail->AddComponent<Smoke>();
  scene.Tick(0.02f);
  ASSERT_EQ(smoke->originalParent.Get(), projectile->transform());
  ps->Emit(5);
  smoke->DecoupleAndStop();
  EXPECT_EQ(trail->transform()->Parent(), nullptr);
  EXPECT_EQ(trail->transform()->Position(), Vector3(0, 0, 4.5f)) << "stays where it was";
  EXPECT_FALSE(ps->IsPlaying());
  projectile->transform()->SetPosition({0, 0, 50});
  float returned = -1;
  for (int i = 1; i <= 60 && returned < 0; ++i) {
    scene.Tick(0.02f);
    if (trail->transform()->Parent()) returned = static_cast<float>(i) * 0.02f;
  }
  // The particles live 0.5 s; the trail looks every 0.2 s, so it is back at 0.6 s.
  EXPECT_GT(returned, 0.5f);
  EXPECT_LT(returned, 0.75f);
  EXPECT_EQ(trail->transform()->Parent(), projectile->transform());
  EXPECT_EQ(trail->transform()->LocalPosition(), Vector3(0, 0, -0.5f));
}

// Debris is a pooled copy of a piece's own template: a piece built inline would have nothing to
// copy, a piece with its own rigid body would fall off the car, a piece with a live collider
// would add to the car's shape, and overrides on the car would be lost in the copy.
TEST(CarDebrisContentTest, EveryDebrisPieceIsItsOwnTemplateAndSitsQuietlyOnTheCar) {
  Scene scene;
  ContentLibrary library(SCRAPLINE_SOURCE_CONTENT);
  Physics::LoadSettings(library.GetData("physics.json"));
  for (const char* t :
       {"templates/car/CabinCore.json", "generated/templates/car/BodyBlock.json",
        "generated/templates/car/Wheel.json", "generated/templates/car/Engine_1.json",
        "generated/templates/car/Engine_2.json"}) {
    GameObject* go = library.GetTemplate(t).Instantiate(scene);
    auto* part = go->GetComponent<CarPart>();
    EXPECT_TRUE(part->debrisOnDestruction) << t;
    EXPECT_TRUE(part->destructionEffectGO) << t;
    EXPECT_FALSE(part->partsToFly.empty()) << t;
    for (const Ref<GameObject>& ref : part->partsToFly) {
      GameObject* piece = ref.Get();
      ASSERT_NE(piece, nullptr) << t;
      ASSERT_NE(piece->SourceTemplate(), nullptr) << t << "/" << piece->Name();
      EXPECT_EQ(piece->GetComponent<Rigidbody>(), nullptr) << t << "/" << piece->Name();
      const Collider* c = piece->GetComponent<Collider>();
      EXPECT_TRUE(c && !c->Enabled()) << t << "/" << piece->Name();
      EXPECT_EQ(piece->Layer(), Layers::NameToLayer("Debris"));
    }
    const auto& json = library.GetTemplate(t).Json();
    std::function<void(const nlohmann::json&)> check = [&](const nlohmann::json& o) {
      if (o.contains("template")) {
        for (auto it = o.begin(); it != o.end(); ++it) {
          EXPECT_TRUE(it.key() == "name" || it.key() == "template" || it.key() == "position" ||
                      it.key() == "rotation")
              << t << ": a debris piece overrides " << it.key();
        }
      }
      for (const auto& ch : o.value("children", nlohmann::json::array())) check(ch);
    };
    check(json);
    scene.DestroyImmediate(go);
  }
}

}  // namespace
