#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "../car/CarFixture.h"
#include "game/combat/ForceField.h"
#include "game/enemies/Zombie.h"
#include "game/enemies/ZombieData.h"
#include "game/garage/SlotManager.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "TestSteps.h"

using namespace scrap;

namespace {


// Counts the shield's hits; answers as a zombie out of (or in) its damage cooldown would.
class FieldTestZombie : public Zombie {
 public:
  int hits = 0;
  bool answer = true;
  Vector3 lastShieldPos{0};
  Ref<Transform> limb;
  bool ForceFieldImpact(const Vector3& shieldPos) override {
    ++hits;
    lastShieldPos = shieldPos;
    return answer;
  }
  Transform* GetLimb(int id) override { return id == 0 ? limb.Get() : nullptr; }
};

// The content bubble at the origin, and zombies made of a root and one tagged bone.
class ForceFieldTest : public ::testing::Test {
 protected:
  ForceFieldTest() : library(SCRAPLINE_SOURCE_CONTENT) {
    Physics::LoadSettings(library.GetData("physics.json"));
    field = library.GetTemplate("templates/combat/ShieldBubble.json")
                .Instantiate(scene)
                ->GetComponent<ForceField>();
    material = field->rndr->GetMaterial(0);
    Step();
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) scene.Tick(kStep);
  }
  FieldTestZombie* MakeZombie(const Vector3& at, bool tagged = true) {
    GameObject* root = scene.CreateObject("Zombie");
    auto* zombie = root->AddComponent<FieldTestZombie>();
    GameObject* hips = scene.CreateObject("Hips", root->transform());
    hips->SetLayer(Layers::NameToLayer("ZombieRagdoll"));
    if (tagged) hips->SetTag(ZombieData::tag);
    auto* rb = hips->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    hips->AddComponent<SphereCollider>()->SetRadius(0.3f);
    zombie->limb = hips->transform();
    Place(zombie, at);
    return zombie;
  }
  static void Place(FieldTestZombie* z, const Vector3& at) { z->limb->SetPosition(at); }
  float Cutout() const { return material->GetFloat("_CutoutFactor"); }

  Scene scene;
  ContentLibrary library;
  ForceField* field = nullptr;
  Material* material = nullptr;
};

// Raise, hold, lower: the collider is on exactly from ShieldOn to ShieldOff, the cut-out runs
// linearly over the raise and lower times, and the bubble stops following once it is down.
TEST_F(ForceFieldTest, RaisesHoldsAndLowersOnTimeWithTheColliderOnlyWhileUp) {
  EXPECT_FLOAT_EQ(Cutout(), 1.0f) << "starts lowered";
  EXPECT_FALSE(field->col->Enabled());
  field->ShieldOn(1.0f);
  EXPECT_TRUE(field->col->Enabled());
  EXPECT_TRUE(field->isActive);
  Step(13);  // 0.26 s
  EXPECT_NEAR(Cutout(), 0.48f, 0.03f);
  Step(12);
  EXPECT_FLOAT_EQ(Cutout(), 0.0f);
  Step(24);  // 0.98 s
  EXPECT_TRUE(field->col->Enabled());
  Step(2);  // the duration passed: lowering
  EXPECT_FALSE(field->col->Enabled()) << "off at once";
  EXPECT_TRUE(field->isActive) << "still following while it lowers";
  EXPECT_LT(Cutout(), 0.2f);
  Step(26);
  EXPECT_FLOAT_EQ(Cutout(), 1.0f);
  EXPECT_FALSE(field->isActive);
}

// A reset drops the bubble at once; a raise during the lowering is not undone by the
// lowering's end.
TEST_F(ForceFieldTest, AResetDropsItAtOnceAndARaiseDuringTheLoweringHolds) {
  field->ShieldOn(5.0f);
  Step(30);
  field->ShieldReset();
  EXPECT_FALSE(field->col->Enabled());
  Step();
  EXPECT_FLOAT_EQ(Cutout(), 1.0f);
  EXPECT_FALSE(field->isActive);
  Step(300);
  EXPECT_FALSE(field->col->Enabled()) << "the old timer was stopped";

  field->ShieldOn(0.2f);
  Step(15);  // lowering since 0.2 s
  ASSERT_FALSE(field->col->Enabled());
  field->ShieldOn(2.0f);
  Step(40);
  EXPECT_TRUE(field->isActive);
  EXPECT_TRUE(field->col->Enabled());
  EXPECT_FLOAT_EQ(Cutout(), 0.0f);
}

// One ragdoll throw per contact, at the bubble's centre; none for untagged colliders, for a
// zombie first noticed too close to the centre, or while the shield is down.
TEST_F(ForceFieldTest, AZombieEnteringTheBubbleIsThrownOncePerContact) {
  FieldTestZombie* z = MakeZombie({0, 0, 8});
  FieldTestZombie* untagged = MakeZombie({0, 0, -8}, false);
  FieldTestZombie* close = MakeZombie({8, 0, 0});
  field->transform()->SetPosition({0, 1, 0});
  Step();
  Place(z, {0, 1, 8});  // the shield is down: nothing
  Step(3);
  Place(z, {0, 1, 3.9f});
  Step(3);
  EXPECT_EQ(z->hits, 0);

  Place(z, {0, 1, 8});
  field->ShieldOn(10.0f);
  Step(3);
  Place(z, {0, 1, 3.9f});
  Place(untagged, {0, 1, -3.9f});
  Place(close, {2.0f, 1, 0});  // noticed within 3.5 of the centre
  Step(10);
  EXPECT_EQ(z->hits, 1) << "staying inside is one contact";
  EXPECT_EQ(untagged->hits, 0);
  EXPECT_EQ(close->hits, 0);
  EXPECT_NEAR(glm::distance(z->lastShieldPos, Vector3(0, 1, 0)), 0.0f, 1e-4f);
  Place(z, {0, 1, 9});
  Step(3);
  Place(z, {0, 1, 4.0f});
  Step(3);
  EXPECT_EQ(z->hits, 2) << "a new contact";
}

// The impact effect sits just inside the bubble at the zombie's main bone, three particles,
// the rim flashes to its full glow and fades back over one second; a zombie in its damage
// cooldown (answering false) shows nothing.
TEST_F(ForceFieldTest, AHitFlashesTheRimAtTheBoneAndTheGlowFadesBackInASecond) {
  const float base = material->GetFloat("_Fresnel_Power");
  const float baseEdge = material->GetFloat("_EdgeSpread");
  FieldTestZombie* cooling = MakeZombie({0, 0, 9});
  cooling->answer = false;
  field->ShieldOn(10.0f);
  Step();
  Place(cooling, {0, 0, 3.9f});
  Step(2);
  ASSERT_EQ(cooling->hits, 1);
  EXPECT_FLOAT_EQ(material->GetFloat("_Fresnel_Power"), base);
  EXPECT_FLOAT_EQ(field->fresnelLerpIndex, 1.0f);

  FieldTestZombie* z = MakeZombie({9, 0, 0});
  Step();
  Place(z, {3.9f, 0, 0});
  Step();
  ASSERT_EQ(z->hits, 1);
  const Vector3 fx = field->impactFX->transform()->Position();
  EXPECT_NEAR(glm::distance(fx, Vector3(3.9f - 0.75f, 0.65f, 0)), 0.0f, 1e-3f);
  EXPECT_NEAR(glm::dot(field->impactFX->transform()->Forward(), Vector3(-1, 0, 0)), 1.0f, 1e-3f);
  EXPECT_EQ(field->impactFX->ParticleCount(), 3);
  const float flash = base - field->impactGlowStrength;
  EXPECT_NEAR(material->GetFloat("_Fresnel_Power"), flash, 0.05f);
  EXPECT_NEAR(material->GetFloat("_EdgeSpread"), ForceField::kImpactEdgeSpread, 1e-3f);
  Step(24);  // half way
  EXPECT_NEAR(material->GetFloat("_Fresnel_Power"), (base + flash) / 2, 0.05f);
  // Another hit restarts the fade from the full flash.
  field->PlayImpactEffect({0, 0, 4});
  EXPECT_FLOAT_EQ(material->GetFloat("_Fresnel_Power"), flash);
  Step(52);
  EXPECT_NEAR(material->GetFloat("_Fresnel_Power"), base, 1e-5f);
  EXPECT_NEAR(material->GetFloat("_EdgeSpread"), baseEdge, 1e-5f);
}

// While up the bubble rides with the car at the height of the cabin core, and stays where it
// was once lowered.
TEST(ForceFieldFollowTest, FollowsTheCarAtTheCabinHeightWhileActive) {
  test::CarFixture f;
  f.BuildCar();
  ForceField* field = f.library.GetTemplate("templates/combat/ShieldBubble.json")
                          .Instantiate(f.scene)
                          ->GetComponent<ForceField>();
  f.Step(5);
  SlotManager* slots = MainManager::Instance()->slotManager.Get();
  ASSERT_TRUE(slots && slots->spawnedCoreObject);
  field->ShieldOn(0.5f);
  f.car->transform()->SetPosition({0, 0.6f, 12});
  f.Step();
  const Vector3 at = field->transform()->Position();
  EXPECT_NEAR(at.z, f.car->transform()->Position().z, 0.05f);
  EXPECT_NEAR(at.y, slots->spawnedCoreObject->Position().y, 1e-4f);
  f.Step(60);
  ASSERT_FALSE(field->isActive);
  const Vector3 parked = field->transform()->Position();
  f.car->transform()->SetPosition({0, 0.6f, 30});
  f.Step();
  EXPECT_EQ(field->transform()->Position(), parked);
}

}  // namespace
