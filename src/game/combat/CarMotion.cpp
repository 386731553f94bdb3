/*
 * Looks the car up on each call and keeps no pointer to it; without a car the velocity is zero,
 * the heading math::Forward and the top speed 10.
 */
#include "game/combat/CarMotion.h"

#include "game/car/CarController.h"
#include "game/core/MainManager.h"

namespace scrap {

namespace {
}  // namespace

Vector3 CarMotion::Velocity() {
  CarController* car = MainManager::Car();
  Rigidbody* body = car ? car->mainRB.Get() : nullptr;
  return body ? body->Velocity() : Vector3(0);
}

Vector3 CarMotion::Forward() {
  CarController* car = MainManager::Car();
  return car ? car->transform()->Forward() : math::Forward;
}

float CarMotion::MaxSpeed() {
  CarController* car = MainManager::Car();
  return car ? car->GetMaxSpeed() : 10.0f;
}

}  // namespace scrap
