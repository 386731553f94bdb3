// The fixture car on its flat test road, with a money counter and the road's hazards from the
// shipped content: walls, barrels and their spawn templates.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../car/CarFixture.h"
#include "game/combat/ForceField.h"
#include "game/core/MainManager.h"
#include "game/enemies/ExplosiveBarrel.h"
#include "game/enemies/Wall.h"
#include "game/ui/MoneyManager.h"
#include "platform/Pool.h"

namespace scrap::test {

/// A shield bubble that remembers where it was told to flash.
class RecordingForceField : public ForceField {
 public:
  std::vector<Vector3> impacts;
  void PlayImpactEffect(const Vector3& contactPos) override { impacts.push_back(contactPos); }
};

class HazardFixture : public ::testing::Test, public CarFixture {
 protected:
  static constexpr const char* kPlank = "generated/templates/hazards/PlankWall.json";
  static constexpr const char* kConcrete = "generated/templates/hazards/ConcreteWall.json";
  static constexpr const char* kBarrel = "generated/templates/hazards/Barrel.json";
  static constexpr const char* kBlast = "generated/templates/hazards/BarrelExplosion.json";

  HazardFixture() {
    Log::SetEchoToStderr(false);  // the fixture's registry has no saved loadout to load
    scene.AddSubsystem<SettingsStore>();
    money = scene.CreateObject("Money")->AddComponent<MoneyManager>();
  }

  /// A hazard spawned from the pool facing the oncoming car, as a spawn point places it.
  template <class T>
  T* Spawn(const char* path, const Vector3& at) {
    GameObject* go = Pool::Spawn(library.GetTemplate(path), at, math::LookRotation({0, 0, -1}));
    return go ? go->GetComponent<T>() : nullptr;
  }
  /// The pooled copies of a template that are out of the pool now.
  int Active(const char* path) {
    int n = 0;
    const Template* t = &library.GetTemplate(path);
    for (GameObject* go : scene.Roots())
      if (go->SourceTemplate() == t && Pool::IsSpawned(go)) ++n;
    return n;
  }
  /// The car's parts and their hit points now.
  std::vector<std::pair<CarPart*, float>> PartHealth() const {
    std::vector<std::pair<CarPart*, float>> out;
    for (const Ref<CarPart>& p : controller->destructibleParts)
      if (CarPart* part = p.Get()) out.emplace_back(part, part->hitPoints);
    return out;
  }
  /// A kinematic sphere on the "ForceField" layer carrying a recording shield.
  RecordingForceField* MakeShield(const Vector3& at, float radius = 1.5f) {
    GameObject* go = scene.CreateStaged("Shield");
    go->SetLayer(Layers::NameToLayer("ForceField"));
    go->transform()->SetPosition(at);
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    rb->SetUseGravity(false);
    auto* sphere = go->AddComponent<SphereCollider>();
    sphere->SetIsTrigger(true);
    sphere->SetRadius(radius);
    auto* shield = go->AddComponent<RecordingForceField>();
    scene.Activate(go);
    return shield;
  }

  ~HazardFixture() override { Log::SetEchoToStderr(true); }

  MoneyManager* money = nullptr;
};

}  // namespace scrap::test
