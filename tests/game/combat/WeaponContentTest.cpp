#include <gtest/gtest.h>

#include <string>

#include "CombatFixture.h"

using namespace scrap;
using namespace scrap::test;

namespace {

class WeaponContentTest : public CombatFixture {};

// Every level of every weapon module: the style of its family, a firing point ahead of the
// module, a projectile, and strength that grows with the level.
TEST_F(WeaponContentTest, EveryLevelOfEveryWeaponIsRiggedForItsStyleAndGrowsStronger) {
  struct Family {
    const char* name;
    WeaponType type;
  };
  for (const Family& f :
       {Family{"Turret", WeaponType::Turret}, Family{"Cannon", WeaponType::Gun},
        Family{"Blaster", WeaponType::Blaster}, Family{"MissileLauncher", WeaponType::Missile}}) {
    float lastDamage = 0;
    for (int level = 1; level <= 3; ++level) {
      const std::string path =
          "generated/templates/car/" + std::string(f.name) + "_" + std::to_string(level) + ".json";
      SCOPED_TRACE(path);
      GameObject* go = library.GetTemplate(path).Instantiate(scene);
      WeaponSystem* w = go->GetComponent<WeaponSystem>();
      ASSERT_TRUE(w);
      EXPECT_EQ(w->weaponType, f.type);
      EXPECT_EQ(static_cast<int>(w->abilityType), static_cast<int>(f.type));
      ASSERT_TRUE(w->projectile && w->explosionFXprefab);
      EXPECT_TRUE(w->projectile.Get()->Instantiate(scene)->GetComponent<Projectile>());
      ASSERT_TRUE(w->firePoint);
      EXPECT_GT(w->firePoint->Position().z, go->transform()->Position().z) << "fires ahead";
      EXPECT_TRUE(w->muzzleFlash);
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

}  // namespace
