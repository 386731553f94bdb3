#include "game/ads/OfferLook.h"

#include "platform/Tween.h"

namespace scrap {

namespace {
constexpr float kBreath = 1.03f;
constexpr float kBreathTime = 1.0f;
}  // namespace

void OfferLook::Apply(bool ready, CanvasGroup* group, Transform* widget, const Vector3& baseScale) {
  if (!ready) {
    if (group) {
      group->alpha = kUnreadyAlpha;
      group->blocksRaycasts = false;
    }
    if (widget) {  // still, at rest: nothing invites a tap
      Tweens::Kill(widget);
      widget->SetLocalScale(baseScale);
    }
    return;
  }
  if (group) {
    group->alpha = 1.0f;
    group->blocksRaycasts = true;
  }
  if (!widget) return;
  Tweens::Kill(widget);  // a second Show starts one breath, not two
  widget->SetLocalScale(baseScale);
  Tweens::Scale(widget, baseScale * kBreath, kBreathTime)
      .SetEase(Ease::InOutSine)
      .SetLoops(-1, LoopType::Yoyo);
}

}  // namespace scrap
