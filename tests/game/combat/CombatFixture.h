// A scene with the game's physics settings, a registry, a test bullet and missile, recording
// zombies and destructibles, and helpers to build a weapon in code and step the game.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/combat/Projectile.h"
#include "game/combat/WeaponSystem.h"
#include "game/core/MainManager.h"
#include "game/enemies/EnemyInterfaces.h"
#include "game/enemies/Zombie.h"
#include "game/enemies/ZombieData.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Pool.h"

namespace scrap::test {

/// A zombie that only counts the weapon hits it takes; its aiming point is its "Chest" child
/// when it has one.
class RecordingZombie : public Zombie {
 public:
  int weaponHits = 0;
  Transform* chest = nullptr;
  void WeaponsDamage(Projectile&) override { ++weaponHits; }
  Transform* TargetPoint() override { return chest ? chest : transform(); }
};

/// A wall or barrel stand-in that records the damage dealt to it.
class RecordingDestructible : public Component, public IDestructible {
 public:
  std::vector<float> damage;
  void DealDamage(float d) override { damage.push_back(d); }
};

class CombatFixture : public ::testing::Test {
 public:
  static constexpr float kStep = 0.02f;

  CombatFixture() : library(SCRAPLINE_SOURCE_CONTENT) {
    Physics::LoadSettings(library.GetData("physics.json"));
    Time::SetFixedDeltaTime(kStep);
    registry = scene.CreateObject("Registry")->AddComponent<MainManager>();
    library.AddTemplate("templates/test_bullet.json",
                        {{"name", "TestBullet"},
                         {"layer", "Projectile"},
                         {"components",
                          {{{"type", "Rigidbody"},
                            {"useGravity", false},
                            {"mass", 1},
                            {"collisionDetection", "Continuous"}},
                           {{"type", "SphereCollider"}, {"radius", 0.1}},
                           {{"type", "Projectile"}}}}});
    library.AddTemplate(
        "templates/test_missile.json",
        {{"name", "TestMissile"},
         {"layer", "Projectile"},
         {"components",
          {{{"type", "SphereCollider"}, {"radius", 0.1}, {"enabled", false}},
           {{"type", "Projectile"}, {"missile", true}, {"targetingLayers", {"ZombieRagdoll"}}}}}});
  }

  const Template& Bullet() { return library.GetTemplate("templates/test_bullet.json"); }
  const Template& Missile() { return library.GetTemplate("templates/test_missile.json"); }

  /// A weapon at `at` facing +z: Weapon/Pivot/Muzzle/FirePoint (fire point 0.5 ahead). The
  /// component is added before the first frame, so its set-up runs at the next Step.
  WeaponSystem* MakeWeapon(WeaponType type, Vector3 at = Vector3(0, 1, 0),
                           bool autoTargeting = false) {
    GameObject* root = scene.CreateObject("Weapon");
    root->SetActive(false);  // enabled with its fields set, as content builds it
    root->transform()->SetPosition(at);
    GameObject* pivot = scene.CreateObject("Pivot", root->transform());
    GameObject* muzzle = scene.CreateObject("Muzzle", pivot->transform());
    GameObject* fp = scene.CreateObject("FirePoint", muzzle->transform());
    fp->transform()->SetLocalPosition(Vector3(0, 0, 0.5f));
    WeaponSystem* w = root->AddComponent<WeaponSystem>();
    w->weaponType = type;
    w->abilityType = static_cast<AbilityType>(type);
    w->projectile.target = type == WeaponType::Missile ? &Missile() : &Bullet();
    w->firePoint = fp->transform();
    w->muzzle = muzzle->transform();
    w->ammoCapacity = 10;
    w->targetLayers = LayerMask(1u << Layers::NameToLayer("ZombieRagdoll"));
    w->autoTargeting = autoTargeting;
    root->SetActive(true);
    return w;
  }
  /// Three slots under the weapon, the first on the right (+x), then left, then right.
  void AddSlots(WeaponSystem* w) {
    const float xs[] = {0.5f, -0.5f, 0.5f};
    for (int i = 0; i < 3; ++i) {
      GameObject* s = scene.CreateObject("Slot" + std::to_string(i + 1), w->transform());
      s->transform()->SetLocalPosition(Vector3(xs[i], 0.1f * static_cast<float>(i), 0));
      w->missileSlots.push_back({s->transform(), nullptr});
    }
  }
  /// A recording zombie: a box bone on "ZombieRagdoll" tagged "EnemyDamageReceiver".
  RecordingZombie* MakeZombie(Vector3 at, bool withChest = false) {
    GameObject* root = scene.CreateObject("Zombie");
    root->transform()->SetPosition(at);
    auto* z = root->AddComponent<RecordingZombie>();
    GameObject* bone = scene.CreateObject("Bone", root->transform());
    bone->SetLayer(Layers::NameToLayer("ZombieRagdoll"));
    bone->SetTag(ZombieData::tag);
    auto* box = bone->AddComponent<BoxCollider>();
    box->SetSize(Vector3(0.6f, 1.6f, 0.6f));
    if (withChest) {
      GameObject* chest = scene.CreateObject("Chest", root->transform());
      chest->transform()->SetLocalPosition(Vector3(0, 0.5f, 0));
      z->chest = chest->transform();
    }
    return z;
  }
  RecordingDestructible* MakeDestructible(Vector3 at) {
    GameObject* go = scene.CreateObject("Barrel");
    go->transform()->SetPosition(at);
    go->AddComponent<BoxCollider>()->SetSize(Vector3(0.8f));
    return go->AddComponent<RecordingDestructible>();
  }
  /// The projectiles of a template that are out of the pool
  /// (in flight or loaded in a slot).
  std::vector<Projectile*> Flying(const Template& t) {
    std::vector<Projectile*> out;
    for (GameObject* go : scene.Roots()) Collect(go, t, out);
    return out;
  }
  static void Collect(GameObject* go, const Template& t, std::vector<Projectile*>& out) {
    if (go->SourceTemplate() == &t && Pool::IsSpawned(go))
      out.push_back(go->GetComponent<Projectile>());
    for (Transform* c : go->transform()->Children()) Collect(c->gameObject(), t, out);
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) scene.Tick(kStep);
  }
  void StepFor(float seconds) { Step(static_cast<int>(std::lround(seconds / kStep))); }

  Scene scene;
  ContentLibrary library;
  MainManager* registry = nullptr;
};

}  // namespace scrap::test
