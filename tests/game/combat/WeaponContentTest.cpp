/*
 * Instantiates the weapon templates of four families at three levels each and checks that they are
 * wired for use. The first test looks at the rigging and damage of each weapon in the combat
 * fixture's scene. The second loads the main scene with the game services installed and checks
 * which explosion effect each weapon finds there. Both build the template paths from family name
 * and level, so a renamed template must be renamed here too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CombatFixture.h"
#include "app/GameServices.h"
#include "e2e/RunExe.h"
#include "platform/UI.h"

using namespace scrap;
using namespace scrap::test;

namespace {

class WeaponContentTest : public CombatFixture {};

// Every level of every weapon module: the style of its family, a firing point ahead of the
// module, a projectile, and strength that grows with the level.
TEST_F(WeaponContentTest, EveryLevelOfEveryWeaponIsRiggedForItsStyleAndGrowsStronger) {
  // The name is the family's part of the template path and need not match the enum: Cannon
  // templates carry WeaponType::Gun.
  struct Family {
    const char* name;
    WeaponType type;
  };
  for (const Family& f :
       {Family{"Turret", WeaponType::Turret}, Family{"Cannon", WeaponType::Gun},
        Family{"Blaster", WeaponType::Blaster}, Family{"MissileLauncher", WeaponType::Missile}}) {
    // Starts again for each family, so levels are compared only within a family and level 1 just
    // needs damage above 0.
    float lastDamage = 0;
    for (int level = 1; level <= 3; ++level) {
      const std::string path =
          "generated/templates/car/" + std::string(f.name) + "_" + std::to_string(level) + ".json";
      SCOPED_TRACE(path);
      GameObject* go = library.GetTemplate(path).Instantiate(scene);
      WeaponSystem* w = go->GetComponent<WeaponSystem>();
      ASSERT_TRUE(w);
      EXPECT_EQ(w->weaponType, f.type);
      // The two enums are compared by number, so reordering one without the other breaks the
      // pairing of a weapon with its ability.
      EXPECT_EQ(static_cast<int>(w->abilityType), static_cast<int>(f.type));
      ASSERT_TRUE(w->projectile && w->explosionFXprefab);
      EXPECT_TRUE(w->projectile.Get()->Instantiate(scene)->GetComponent<Projectile>());
      ASSERT_TRUE(w->firePoint);
      EXPECT_GT(w->firePoint->Position().z, go->transform()->Position().z) << "fires ahead";
      EXPECT_TRUE(w->muzzleFlash);
      // Strength is the damage of a whole shot: 3 bullets of 4 damage count as 12. A bullet count
      // of 0 is taken as one bullet.
      const float damage = w->projectilePropeties.damage * std::max(1, w->numberOfBullets);
      EXPECT_GT(damage, lastDamage) << "a level up hits harder";
      lastDamage = damage;
      switch (f.type) {
        case WeaponType::Turret:
          EXPECT_TRUE(w->autoTargeting) << "continuous fire needs it";
          EXPECT_TRUE(w->muzzle);
          break;
        case WeaponType::Gun:
          EXPECT_TRUE(w->lineRender && w->holdForAngle && w->Pivot());
          break;
        case WeaponType::Missile:
          EXPECT_EQ(static_cast<int>(w->missileSlots.size()), w->ammoCapacity)
              << "one press per loaded slot";
          EXPECT_GE(w->missileSlots[0].slot->LocalPosition().x, 0) << "the camera's side first";
          break;
        default:
          break;
      }
    }
  }
}

// In the shipped main scene every weapon module finds its explosion among the scene's shared
// effects: a weapon whose effect the scene lacks would hit without showing anything.
TEST(WeaponEffectsContentTest, EveryWeaponFindsItsExplosionAmongTheMainScenesEffects) {
  const std::string data = MakeTempDir("weapon-effects");
  ContentLibrary library(SCRAPLINE_SOURCE_CONTENT);
  Scene world;
  // The services are installed before the main scene is instantiated, so its objects can find them
  // from the start.
  GameServices::Install(world, library, data);
  Screen::SetSize(540, 960);
  ASSERT_NE(library.GetTemplate("scenes/main.json").Instantiate(world), nullptr);
  world.Tick(1.0f / 60.0f);
  for (const char* family : {"Turret", "Cannon", "Blaster", "MissileLauncher"}) {
    for (int level = 1; level <= 3; ++level) {
      const std::string path =
          "generated/templates/car/" + std::string(family) + "_" + std::to_string(level) + ".json";
      SCOPED_TRACE(path);
      WeaponSystem* w = library.GetTemplate(path).Instantiate(world)->GetComponent<WeaponSystem>();
      // The effect is read only after a tick, which gives the new weapon a frame to look it up.
      world.Tick(1.0f / 60.0f);
      ASSERT_NE(w->explosionFX.Get(), nullptr);
      EXPECT_EQ(w->explosionFX->gameObject()->Name(),
                w->explosionFXprefab.Get()->Json().value("name", std::string()));
      // Each weapon is removed before the next is made, so they do not pile up in the scene.
      world.Destroy(w->gameObject());
    }
  }
  std::filesystem::remove_all(data);
}

}  // namespace
