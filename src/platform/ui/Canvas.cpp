/*
 * Works out how many window pixels one reference unit covers and lays a root canvas over the
 * window at that scale. Enabling a canvas registers it with the scene's CanvasSystem, whose layout
 * pass calls CoverScreen again on each refresh; disabling removes it. Nested canvases take their
 * factor from the topmost canvas.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/ui/CanvasSystem.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(Canvas);

void Canvas::Load(ContentReader& reader) {
  reader.Read("sortingOrder", sortingOrder);
  reader.Read("overrideSorting", overrideSorting);
  reader.Read("referenceResolution", referenceResolution);
  reader.ReadEnum("screenMatchMode", screenMatchMode, {"MatchWidthOrHeight", "Expand", "Shrink"});
  reader.Read("matchWidthOrHeight", matchWidthOrHeight);
  // ScaleFactorFor divides by both sides, so neither may be zero.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) {
    reader.Fail("referenceResolution must be positive");
  }
}

void Canvas::OnEnable() {
  // Placed at once, so objects created under it this frame land where they are put.
  if (IsRootCanvas()) CoverScreen(Screen::Width(), Screen::Height());
  Scene* scene = gameObject()->GetScene();
  CanvasSystem::Get(*scene).Register(this);
  EventSystem::Get(*scene);
}

void Canvas::OnDisable() {
  // Looks the system up without adding it, so disabling never creates one.
  if (auto* system = gameObject()->GetScene()->GetSubsystem<CanvasSystem>())
    system->Unregister(this);
}

bool Canvas::IsRootCanvas() const {
  for (const Transform* t = transform()->Parent(); t; t = t->Parent()) {
    if (t->gameObject()->GetComponent<Canvas>()) return false;
  }
  return true;
}

float Canvas::ScaleFactorFor(int width, int height) const {
  // A window side of 0 counts as 1, which keeps the factor above zero for the log2 here and the
  // division in CoverScreen.
  float w = static_cast<float>(std::max(width, 1)) / referenceResolution.x;
  float h = static_cast<float>(std::max(height, 1)) / referenceResolution.y;
  // With a 1080x1920 reference and a 1080x2400 window, w is 1 and h is 1.25: Expand gives 1,
  // Shrink 1.25, and an even match about 1.118.
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand:
      return std::min(w, h);
    case ScreenMatchMode::Shrink:
      return std::max(w, h);
    case ScreenMatchMode::MatchWidthOrHeight:
      break;
  }
  float m = math::Clamp01(matchWidthOrHeight);
  return std::exp2(math::Lerp(std::log2(w), std::log2(h), m));
}

float Canvas::ScaleFactor() const {
  const Canvas* root = this;
  // Walks all the way up, so the last canvas found is the root.
  for (const Transform* t = transform()->Parent(); t; t = t->Parent()) {
    if (auto* c = t->gameObject()->GetComponent<Canvas>()) root = c;
  }
  return root->ScaleFactorFor(Screen::Width(), Screen::Height());
}

UiRect Canvas::CoverScreen(int width, int height) {
  float scale = ScaleFactorFor(width, height);
  Transform* t = transform();
  Vector3 center{width * 0.5f, height * 0.5f, 0.0f};
  if (t->Position() != center) t->SetPosition(center);
  if (t->Rotation() != Quaternion(1, 0, 0, 0)) t->SetRotation(Quaternion(1, 0, 0, 0));
  // Divides out the parent's scale so the world scale equals the factor: under a parent scaled by
  // 2, a factor of 1 needs a local scale of 0.5.
  Vector3 parentScale = t->Parent() ? t->Parent()->LossyScale() : Vector3(1.0f);
  Vector3 localScale = Vector3(scale) / parentScale;
  if (t->LocalScale() != localScale) t->SetLocalScale(localScale);
  Vector2 size{width / scale, height / scale};
  UiRect rect{-size * 0.5f, size};
  if (auto* rt = gameObject()->GetComponent<RectTransform>()) rt->SetDriven(rect);
  return rect;
}

void Canvas::ForceUpdateCanvases() {
  if (Scene* scene = Scene::Current()) CanvasSystem::Get(*scene).Refresh();
}

}  // namespace scrap
