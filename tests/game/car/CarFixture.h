// A garage grid, a flat test road on the "Road" layer and the content car on it, with helpers
// to install car modules and step the game at the physics rate.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "../garage/GarageFixture.h"
#include "game/car/CarBuilder.h"
#include "game/car/CarController.h"
#include "game/car/CarPart.h"
#include "game/core/EventManager.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Spline.h"

namespace scrap::test {

/// Counts the raises of whatever event it is bound to.
class EventCounter : public Component {
 public:
  int count = 0;
  void Count() { ++count; }
};

class CarFixture : public GarageFixture {
 public:
  static constexpr float kStep = 0.02f;

  /// roadFriction: the road surface's friction (the game's default is 0.6).
  explicit CarFixture(float roadFriction = 0.6f, Vector3 carAt = {0, 0.3f, 0})
      : library(SCRAPLINE_SOURCE_CONTENT) {
    Physics::LoadSettings(library.GetData("physics.json"));
    nlohmann::json road = {
        {"name", "Road"},
        {"layer", "Road"},
        {"components",
         {{{"type", "SplineComputer"},
           {"interpolation", "Linear"},
           {"points",
            {{{"position", {0, 0, -20}}},
             {{"position", {0, 0, 90}}},
             {{"position", {0, 0, 200}}}}}},
          {{"type", "SplineMesh"},
           {"channels", {{{"name", "Surface"}, {"count", 8}, {"profile", {{-4, 0}, {4, 0}}}}}}},
          {{"type", "MeshCollider"}, {"friction", roadFriction}}}}};
    library.AddTemplate("templates/test_car_road.json", road).Instantiate(scene);
    car = library.GetTemplate("templates/car/Car.json")
              .Instantiate(scene, carAt, Quaternion(1, 0, 0, 0));
    controller = car->GetComponent<CarController>();
    builder = car->GetComponent<CarBuilder>();
    body = car->GetComponent<Rigidbody>();
  }

  /// Installs a car module the way the saved loadout does (initial, no placement checks).
  Module* Install(const std::string& carTemplate, MountType type, int slot,
                  Vector2Int size = {1, 1}) {
    Module* m = MakeModule(type, size);
    m->prefabToSpawn.target = &library.GetTemplate(carTemplate);
    m->LoadModule(S(slot), 5);
    return m;
  }
  /// Two wheels, four body blocks and the cabin core on row 1, two engines of tech 1 and 2.
  void BuildCar(bool engines = true) {
    Install("generated/templates/car/Wheel.json", MountType::Wheel, 2);
    Install("generated/templates/car/Wheel.json", MountType::Wheel, 7);
    for (int n : {12, 13, 16, 17})
      Install("generated/templates/car/BodyBlock.json", MountType::Middle, n);
    Install("templates/car/CabinCore.json", MountType::Core, 14, {2, 1});
    if (engines) {
      Install("generated/templates/car/Engine_1.json", MountType::Top, 22);
      Install("generated/templates/car/Engine_2.json", MountType::Top, 27);
    }
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) scene.Tick(kStep);
  }

  ContentLibrary library;
  GameObject* car = nullptr;
  CarController* controller = nullptr;
  CarBuilder* builder = nullptr;
  Rigidbody* body = nullptr;
};

/// The car fixture as a test, counting the raises of OnPlayerDead.
class DeathCountingCarTest : public ::testing::Test, public CarFixture {
 protected:
  EventCounter* dead = nullptr;
  void SetUp() override {
    dead = scene.CreateObject("Counter")->AddComponent<EventCounter>();
    EventManager::OnPlayerDead += GameAction::Bind(dead, &EventCounter::Count);
  }
  void TearDown() override {
    EventManager::OnPlayerDead -= GameAction::Bind(dead, &EventCounter::Count);
  }
};

}  // namespace scrap::test
