// What a wall or a barrel does to the car when a car part runs into it.
#pragma once

#include "platform/Engine.h"
#include "platform/Physics.h"

namespace scrap {

class Rigidbody;

namespace car_contact {

/// Camera shake, damage to the touching car part (straight into the part, not through the
/// car's impact, so the boost does not halve it) and the push back of the car's main body at
/// the part's position.
void HitCar(Collider& part, float damage);
/// The car's main rigid body: the registry's car, else the body the collider belongs to.
Rigidbody* CarBody(const Collider& other);

}  // namespace car_contact
}  // namespace scrap
