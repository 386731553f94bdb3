#include "game/car/Smoke.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(Smoke);

void Smoke::Start() {
  Remember();
}

void Smoke::Remember() {
  if (remembered_) return;
  originalParent = transform()->Parent();
  ps = gameObject()->GetComponent<ParticleSystem>();
  localPos = transform()->LocalPosition();
  remembered_ = true;
}

void Smoke::DecoupleAndStop() {
  // A projectile exploding in the trail's first frame still has a parent to come back to.
  Remember();
  if (ParticleSystem* p = ps.Get()) p->Stop();
  transform()->SetParent(nullptr, true);
  if (gameObject()->ActiveInHierarchy()) StartSequence(ReturnWhenDone());
}

Sequence Smoke::ReturnWhenDone() {
  while (ParticleSystem* p = ps.Get()) {
    if (!p->IsAlive()) break;
    co_await WaitForSeconds(kReturnCheckSeconds);
  }
  // The projectile may have been destroyed meanwhile; then the trail stays where it is.
  if (Transform* parent = originalParent.Get()) {
    transform()->SetParent(parent, false);
    transform()->SetLocalPosition(localPos);
  }
}

}  // namespace scrap
