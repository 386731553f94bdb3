// The benchmarks' car: the car template with two wheels, four body blocks and the cabin core
// built on its module holder, as the garage would place them.
#pragma once

#include "game/car/CarController.h"
#include "platform/Engine.h"
#include "platform/Physics.h"

namespace scrap::bench {

/// Puts a module template on the car's holder at a grid row and column (half-unit cells).
inline GameObject* PutOnCar(ContentLibrary& library, Scene& scene, CarController& car,
                            const char* path, float row, float col) {
  Transform* holder = car.moduleHolder.Get();
  return library.GetTemplate(path).Instantiate(
      scene, holder->TransformPoint({0, row * 0.5f, col * 0.5f}), Quaternion(1, 0, 0, 0), holder);
}

/// The car standing at the origin with its wheels, blocks and cabin; callers add engines and
/// then let the car collect its parts.
inline CarController* BuildBenchCar(ContentLibrary& library, Scene& scene) {
  GameObject* body = library.GetTemplate("templates/car/Car.json")
                         .Instantiate(scene, {0, 0.3f, 0}, Quaternion(1, 0, 0, 0));
  CarController* car = body->GetComponent<CarController>();
  for (float col : {2.0f, 7.0f})
    PutOnCar(library, scene, *car, "generated/templates/car/Wheel.json", 0, col)
        ->GetComponent<FixedJoint>()
        ->SetConnectedBody(car->mainRB.Get());
  for (float col : {2.0f, 3.0f, 6.0f, 7.0f})
    PutOnCar(library, scene, *car, "generated/templates/car/BodyBlock.json", 1, col);
  PutOnCar(library, scene, *car, "templates/car/CabinCore.json", 1, 4);
  return car;
}

}  // namespace scrap::bench
