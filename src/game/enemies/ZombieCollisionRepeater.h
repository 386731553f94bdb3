// Hands the contacts of a zombie's bone to its zombie.
#pragma once

#include "platform/Engine.h"
#include "platform/Physics.h"

namespace scrap {

class Zombie;

/// On a ragdoll bone: a collision that begins, or a collider entering the bone's trigger,
/// goes to the zombie's ChildCollided with the other party's object.
class ZombieCollisionRepeater : public Component {
 public:
  Ref<Zombie> zombie;

  void Awake() override;
  void OnCollisionEnter(const Collision& collision) override;
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace scrap
