/*
 * Starts an endless yoyo scale tween on each enable and kills it on disable, so that repeated
 * enabling does not stack tweens.
 */
#include "game/ui/PulseScale.h"

#include "platform/Tween.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(PulseScale);

namespace {
constexpr float kPulseScale = 1.2f;
constexpr float kPulseTime = 1.0f;
}  // namespace

void PulseScale::OnEnable() {
  Tweens::Scale(transform(), Vector3(kPulseScale), kPulseTime)
      .SetEase(Ease::InOutSine)
      .SetLoops(-1, LoopType::Yoyo);
}

void PulseScale::OnDisable() {
  Tweens::Kill(transform(), false);
}

}  // namespace scrap
