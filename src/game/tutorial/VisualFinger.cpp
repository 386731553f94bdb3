/*
 * Keeps an image under the primary pointer while it is pressed. Awake makes the component the
 * scene's singleton and hides the image; Update then shows it on a press, moves it while it is
 * active and hides it on release.
 */
#include "game/tutorial/VisualFinger.h"

#include "platform/UI.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(VisualFinger);

VisualFinger* VisualFinger::Instance() {
  return Scene::CurrentSingleton<VisualFinger>();
}

void VisualFinger::Load(ContentReader& r) {
  r.Read("fingerImg", fingerImg);
}

void VisualFinger::Awake() {
  gameObject()->GetScene()->SetSingleton(this);  // the newest takes over
  TurnOffHand();
}

void VisualFinger::OnDestroy() {
  Scene* scene = gameObject()->GetScene();
  // A newer instance may have taken over already; its registration must survive this one's end.
  if (scene->SingletonOf<VisualFinger>() == this) scene->SetSingleton<VisualFinger>(nullptr);
}

void VisualFinger::Update() {
  Image* finger = fingerImg.Get();
  if (!finger) return;
  if (Input::GetMouseButtonDown(0)) finger->gameObject()->SetActive(true);
  if (Input::GetMouseButtonUp(0)) TurnOffHand();
  if (finger->gameObject()->ActiveSelf()) {
    const Vector2 p = Input::MousePosition();
    finger->transform()->SetPosition(Vector3(p.x, p.y, 0.0f));
  }
}

void VisualFinger::TurnOffHand() {
  if (Image* finger = fingerImg.Get()) finger->gameObject()->SetActive(false);
}

}  // namespace scrap
