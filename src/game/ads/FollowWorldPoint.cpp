#include "game/ads/FollowWorldPoint.h"

#include "platform/Render.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(FollowWorldPoint);

void FollowWorldPoint::Load(ContentReader& r) {
  r.Require("target", target);
  r.Read("offset", offset);
}

void FollowWorldPoint::Awake() {
  // The badge's own pieces and its canvas do not change while it lives: found once.
  rect_ = gameObject()->GetComponent<RectTransform>();
  canvas_ = gameObject()->GetComponentInParent<Canvas>();
  group_ = gameObject()->GetComponent<CanvasGroup>();
}

void FollowWorldPoint::Start() {
  Follow();
}

void FollowWorldPoint::LateUpdate() {
  Follow();
}

void FollowWorldPoint::Follow() {
  const Camera* camera = Camera::Main();
  const Transform* point = target.Get();
  RectTransform* rect = rect_.Get();
  const Canvas* canvas = canvas_.Get();
  if (!camera || !point || !rect || !canvas) return;
  const Vector3 screen = camera->WorldToScreenPoint(point->Position());
  const bool visible = screen.z > 0.0f;
  if (CanvasGroup* group = group_.Get()) {
    group->alpha = visible ? 1.0f : 0.0f;
    group->blocksRaycasts = visible;
  }
  if (!visible) return;
  // The root canvas covers the window with its bottom left at the window's: reference units
  // from there are pixels over the scale factor.
  const float scale = canvas->ScaleFactor();
  if (scale <= 0.0f) return;
  rect->SetAnchoredPosition(Vector2(screen.x, screen.y) / scale + offset);
}

}  // namespace scrap
