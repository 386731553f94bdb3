// The fixture car on its test road, a money manager, and small zombies built in code: a root
// with the trigger volume and the enemy tag, two ragdoll bones (hips and spine) and a health bar
// without UI, spawned from the pool.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "../car/CarFixture.h"
#include "game/combat/Projectile.h"
#include "game/enemies/EnemyInterfaces.h"
#include "game/enemies/HealthBar.h"
#include "game/enemies/Zombie.h"
#include "game/ui/MoneyManager.h"
#include "platform/Pool.h"

namespace scrap::test {

/// Counts the damage dealt to it, as a wall or barrel would take it.
class CountingDestructible : public Component, public IDestructible {
 public:
  float taken = 0;
  int hits = 0;
  void DealDamage(float damage) override {
    taken += damage;
    ++hits;
  }
};

class ZombieFixture : public ::testing::Test, public CarFixture {
 protected:
  static constexpr float kHitPoints = 20;
  static constexpr float kImpactDamage = 5;
  static constexpr int kReward = 7;

  void SetUp() override {
    scene.AddSubsystem<SettingsStore>();
    money = scene.CreateObject("Money")->AddComponent<MoneyManager>();
    BuildCar();
    Step(25);
    AddZombieTemplate("templates/test_zombie.json", false);
    AddZombieTemplate("templates/test_bomber.json", true);
  }

  void AddZombieTemplate(const std::string& path, bool exploding) {
    nlohmann::json bone = {{"type", "Rigidbody"}, {"mass", 2}, {"isKinematic", true}};
    nlohmann::json zombie = {{"type", "Zombie"},
                             {"hitPoints", kHitPoints},
                             {"impactDamage", kImpactDamage},
                             {"moneyReward", kReward},
                             {"useNavigation", false},
                             {"healthPercentToRagdoll", 1.5},
                             {"damageCooldown", 1},
                             {"isExploding", exploding},
                             {"radialLayers", {"Default", "ZombieRagdoll", "LaunchedZombie"}},
                             {"hpBar", "HealthBar"},
                             {"TargetPoint", "Hips/TargetPoint"}};
    if (exploding) zombie["explosionFX"] = "templates/fx/PartExplosion.json";
    library.AddTemplate(path,
                        {{"name", exploding ? "TestBomber" : "TestZombie"},
                         {"tag", "EnemyDamageReceiver"},
                         {"layer", "ZombieRagdoll"},
                         {"components",
                          {zombie,
                           {{"type", "CapsuleCollider"},
                            {"isTrigger", true},
                            {"radius", 0.4},
                            {"height", 1.8},
                            {"center", {0, 0.9, 0}}}}},
                         {"children",
                          {{{"name", "Hips"},
                            {"layer", "ZombieRagdoll"},
                            {"position", {0, 1, 0}},
                            {"components",
                             {bone,
                              {{"type", "BoxCollider"}, {"size", {0.4, 0.3, 0.3}}},
                              {{"type", "ZombieCollisionRepeater"}}}},
                            {"children",
                             {{{"name", "Spine"},
                               {"layer", "ZombieRagdoll"},
                               {"position", {0, 0.4, 0}},
                               {"components",
                                {bone,
                                 {{"type", "BoxCollider"}, {"size", {0.4, 0.4, 0.3}}},
                                 {{"type", "ZombieCollisionRepeater"}}}}},
                              {{"name", "TargetPoint"}, {"position", {0, 0.2, 0}}}}}},
                           {{"name", "HealthBar"}, {"components", {{{"type", "HealthBar"}}}}}}}});
  }

  /// A zombie spawned from the pool standing at z on the road's centre line (the car is at 0),
  /// one frame ago (its bodies are in the world).
  Zombie* Spawn(float z, bool exploding = false, float x = 0) {
    const Template& t = library.GetTemplate(exploding ? "templates/test_bomber.json"
                                                      : "templates/test_zombie.json");
    GameObject* go = Pool::Spawn(t, {x, 0, z}, math::LookRotation({0, 0, -1}));
    Step();
    return go->GetComponent<Zombie>();
  }

  /// A static collider with a tag, standing in for a car part, a weapon or anything else.
  Collider* Toucher(const std::string& tag, const Vector3& at = {0, 0.5f, 0}) {
    GameObject* go = scene.CreateObject("Toucher_" + tag);
    go->SetTag(tag);
    go->transform()->SetPosition(at);
    return go->AddComponent<BoxCollider>();
  }

  float CarHitPoints() const {
    float sum = 0;
    for (const auto& p : controller->destructibleParts) {
      if (p) sum += p->hitPoints;
    }
    return sum;
  }

  static Projectile& Shot(GameObject* holder, float damage, float upwardsMult = 1) {
    auto* p = holder->GetComponent<Projectile>();
    if (!p) p = holder->AddComponent<Projectile>();
    p->properties.damage = damage;
    p->properties.damageRange = false;
    p->properties.upwardsMult = upwardsMult;
    return *p;
  }
  Projectile& Shot(float damage, float upwardsMult = 1) {
    if (!shooter) shooter = scene.CreateObject("Shooter");
    return Shot(shooter, damage, upwardsMult);
  }

  /// Money credited so far (credits land a frame after they are made).
  int Money() const { return money->moneyCount; }

  MoneyManager* money = nullptr;
  GameObject* shooter = nullptr;
};

}  // namespace scrap::test
