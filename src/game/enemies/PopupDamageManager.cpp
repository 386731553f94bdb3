/*
 * Turns a damage value into a pooled label that jumps, shakes and fades over a world point, then
 * returns itself to the pool. SpawnDamagePopup does the work, taking text, colour and scale from
 * the three static helpers. Other code reaches the component through MainManager, where it is
 * registered from Awake to OnDestroy.
 */
#include "game/enemies/PopupDamageManager.h"

#include <cmath>

#include "game/core/MainManager.h"
#include "platform/Pool.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(PopupDamageManager);

void PopupDamageManager::Load(ContentReader& r) {
  r.Read("damagePopupPrefab", damagePopupPrefab);
  r.Read("colorRange", colorRange);
  r.Read("jumpDistance", jumpDistance);
  r.Read("duration", duration);
  r.Read("jumpPower", jumpPower);
  r.Read("spawnPointOffsetY", spawnPointOffsetY);
}

void PopupDamageManager::Awake() {
  if (MainManager* main = MainManager::Instance()) main->popupManager = this;
}

void PopupDamageManager::OnDestroy() {
  // Clears the entry only while it still names this object, so a manager registered later stays in
  // place.
  if (MainManager* main = MainManager::Instance(); main && main->popupManager.Get() == this) {
    main->popupManager = nullptr;
  }
}

std::string PopupDamageManager::FormatDamage(float damage) {
  const long rounded = std::lround(damage);
  return std::to_string(rounded == 0 ? 0L : rounded);
}

float PopupDamageManager::ColorFraction(float damage) {
  // A damage of 14 gives 11 / 22, the middle of the gradient.
  return math::Clamp01((damage - 3.0f) / 22.0f);
}

float PopupDamageManager::ScaleAdd(float damage) {
  // A damage of 11.5 gives 8.5 / 17 = 0.5, so 0.125 is added.
  return math::Clamp01((damage - 3.0f) / 17.0f) * 0.25f;
}

GameObject* PopupDamageManager::SpawnDamagePopup(const Vector3& spawnPos, float damage) {
  const Template* source = damagePopupPrefab.Get();
  if (!source) return nullptr;
  GameObject* popup = Pool::Spawn(*source, Vector3(0), Quaternion(1, 0, 0, 0), transform());
  if (!popup) return nullptr;
  Transform* t = popup->transform();
  TextLabel* label = popup->GetComponentInChildren<TextLabel>(true);
  // A number the pool took back mid-flight (a restart) may still have its tweens: they would
  // move this one and hand it back early.
  Tweens::Kill(t);
  if (label) Tweens::Kill(label);
  Vector2 screen;
  if (!WorldAnchor::ToScreen(spawnPos + Vector3(0, spawnPointOffsetY, 0), screen)) {
    // Behind the camera: nothing to show.
    Pool::Despawn(popup);
    return nullptr;
  }
  t->SetPosition(Vector3(screen, 0));
  t->SetAsFirstSibling();  // drawn behind the newer numbers
  t->SetLocalRotation(Quaternion(1, 0, 0, 0));
  // Read back after the screen position is set, because the jump below works in local coordinates.
  const Vector3 p = t->LocalPosition();

  if (label) {
    label->SetText(FormatDamage(damage));
    label->color = colorRange.Evaluate(ColorFraction(damage));
  }
  // The pool gives the template's scale back at every spawn.
  t->SetLocalScale(t->LocalScale() + Vector3(ScaleAdd(damage)));

  const float r1 = Random::Range(0.8f, 1.2f);
  const float r2 = Random::Range(-1.0f, 1.0f);
  const Vector3 end(p.x + jumpDistance.x * r2, p.y + jumpDistance.y * r1, p.z);
  TweenSequence seq = Tweens::Sequence();
  // Punch, jump and shake run together for duration; the fade follows for 0.1 s.
  seq.Append(Tweens::PunchScale(t, Vector3(0.2f), duration, 10, 1.0f));
  seq.Join(Tweens::LocalJump(t, end, jumpPower, 1, duration));
  seq.Join(Tweens::ShakeRotation(t, duration, 45.0f, 10, 45.0f, true));
  if (label) seq.Append(Tweens::Fade(label, 0.0f, 0.1f));
  Ref<GameObject> ref(popup);
  seq.OnComplete([ref] {
    // The number may have been destroyed or despawned before its sequence ends.
    if (ref && Pool::IsSpawned(ref.Get())) Pool::Despawn(ref.Get());
  });
  return popup;
}

}  // namespace scrap
