/*
 * Turns presses and releases into weapon fire or a utility run, and shows the load and the wait
 * that follows. Shots are counted in ChangeAmmoCount, which starts the cooldown at zero; the
 * cooldown sequence later refills through the same method. A utility runs for its duration first
 * and then enters the same cooldown. The face's raycast flag is the gate for presses, closed by
 * cooldown, utility run and Darken alike. ResetCooldown and Darken cut sequences short, so they
 * clear cooling_ themselves.
 */
#include "game/combat/AbilityButton.h"

#include <string>

#include "game/combat/UtilitySystem.h"
#include "game/combat/WeaponSystem.h"
#include "game/core/LevelManager.h"
#include "game/core/MainManager.h"
#include "game/tutorial/TutorialManager.h"
#include "platform/Tween.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(AbilityButton);

namespace {
// The tap-to-use lesson runs on level 2, stage 2.
constexpr int kTapLessonLevel = 2;
constexpr int kTapLessonStage = 2;
}  // namespace

void AbilityButton::Load(ContentReader& r) {
  r.ReadEnum("abilityType", abilityType, kAbilityTypeNames);
  r.Require("buttonImg", buttonImg);
  r.Read("fillImg", fillImg);
  r.Read("ammoTextPad", ammoTextPad);
  r.Read("ammoText", ammoText);
  r.Read("darkenColor", darkenColor);
  r.Read("useAmmoCount", useAmmoCount);
}

void AbilityButton::Awake() {
  // The row's layout group sizes a child by its rectangle, which content loading leaves at
  // the default until the size is set once: set it, so the button keeps its own size.
  if (auto* rect = gameObject()->GetComponent<RectTransform>())
    rect->SetSizeDelta(rect->SizeDelta());
  // Read once, before this class tweens the scale. Shrinking and restoring both start from it, so
  // repeated cooldowns cannot make the button drift smaller.
  baseScale = transform()->LocalScale();
  uiEffect = gameObject()->GetComponent<UIEffect>();
}

void AbilityButton::Start() {
  if (WeaponSystem* w = weapon.Get(); w && useAmmoCount) {
    SetAmmoText(w->ammoCapacity);
    ShowAmmo(true);
  }
}

void AbilityButton::ShowLoad(int count) {
  if (!useAmmoCount) return;
  SetAmmoText(count);
  ShowAmmo(!dark_ && !cooling_);
}

bool AbilityButton::Ready() const {
  const Image* face = buttonImg.Get();
  return face && face->raycastTarget;
}

void AbilityButton::SetFaceTakesPresses(bool take) {
  if (Image* face = buttonImg.Get()) face->raycastTarget = take;
}

void AbilityButton::ShowAmmo(bool show) {
  if (Image* pad = ammoTextPad.Get()) pad->gameObject()->SetActive(show);
}

void AbilityButton::SetAmmoText(int count) {
  if (TextLabel* text = ammoText.Get()) text->SetText(std::to_string(count));
}

void AbilityButton::Update() {
  // Continuous fire counts its own shots.
  WeaponSystem* w = weapon.Get();
  if (abilityType != AbilityType::Turret || !w) return;
  // The turret's weapon lowers ammoLeft itself, so the 0 passed here only refreshes the label and
  // tests for empty. Remembering the new value makes this run once per change: going from 1 to 0
  // starts one cooldown, not one per frame.
  if (w->ammoLeft != lastAmmoCount) {
    ChangeAmmoCount(0, true);
    lastAmmoCount = w->ammoLeft;
  }
}

void AbilityButton::OnPointerDown(const PointerEventData&) {
  if (WeaponSystem* w = weapon.Get()) {
    switch (abilityType) {
      case AbilityType::Turret:
        w->FireContinuous();
        break;
      case AbilityType::Gun:
        w->TrajectoryFire();
        // The shot is paid for on the press, though it is fired on the release in OnPointerUp.
        ChangeAmmoCount(-1, false);
        break;
      case AbilityType::Blaster:
      case AbilityType::Missile:
        ChangeAmmoCount(-1, false);
        w->Fire();
        break;
      default:
        break;
    }
  } else if (UtilitySystem* u = utility.Get()) {
    u->Activate(0);
    StartSequence(UtilityActivated(u->duration, u->cooldown));
  }
  TutorialManager* tutorial = MainManager::Find(&MainManager::tutorialManager);
  LevelManager* level = MainManager::Find(&MainManager::levelManager);
  if (tutorial && level && !tutorial->TutorialCompleted() &&
      level->currentLevel == kTapLessonLevel && level->currentStage == kTapLessonStage) {
    tutorial->StopTutorial(TutorType::TapToUse);
  }
}

void AbilityButton::OnPointerUp(const PointerEventData&) {
  WeaponSystem* w = weapon.Get();
  if (!w) return;
  if (abilityType == AbilityType::Turret) {
    w->StopFireContinuous();
  } else if (abilityType == AbilityType::Gun && w->adjustingAngle) {
    // Cleared before firing, so a second release without a new aim does not fire again.
    w->adjustingAngle = false;
    w->Fire();
  }
}

void AbilityButton::ChangeAmmoCount(int count, bool changedInSystem) {
  WeaponSystem* w = weapon.Get();
  if (!w) return;
  if (!changedInSystem) w->ammoLeft += count;
  // Refills pass this test too: 0 plus a capacity of 3 gives 3 and no cooldown. The capacity has
  // to be above 0, or each refill would start another wait.
  if (w->ammoLeft <= 0) {
    if (abilityType == AbilityType::Turret) w->StopFireContinuous();
    StartCooldown(w->cooldown);
  }
  SetAmmoText(w->ammoLeft);
}

void AbilityButton::StartCooldown(float cooldown) {
  StartSequence(GoOnCooldown(cooldown));
}

Sequence AbilityButton::GoOnCooldown(float cooldown) {
  cooling_ = true;
  // For a utility the face is already blocked by UtilityActivated, and there is no count to hide.
  if (weapon) {
    SetFaceTakesPresses(false);
    if (useAmmoCount) ShowAmmo(false);
  }
  if (UIEffect* effect = uiEffect.Get()) Tweens::EffectFactor(effect, kCooldownEffect, kTweenTime);
  Tweens::Scale(transform(), baseScale * kShrink, kTweenTime);
  if (Image* fill = fillImg.Get()) {
    Tweens::Kill(fill);
    fill->fillAmount = 1;
    Tweens::FillAmount(fill, 0.0f, cooldown).SetEase(Ease::Linear);
  }
  co_await WaitForSeconds(cooldown);
  transform()->SetLocalScale(baseScale);
  Tweens::Kill(transform());
  Tweens::PunchScale(transform(), Vector3(kPunch), kPunchTime, kPunchVibrations, 1.0f);
  if (UIEffect* effect = uiEffect.Get()) Tweens::EffectFactor(effect, 0.0f, kTweenTime);
  SetFaceTakesPresses(true);
  cooling_ = false;
  if (WeaponSystem* w = weapon.Get()) {
    if (useAmmoCount) ShowAmmo(true);
    if (w->weaponType == WeaponType::Missile) w->PrepareMissiles();
    ChangeAmmoCount(w->ammoCapacity, false);  // the load is full again
  }
}

// With a duration of 3 and a cooldown of 6, the fill climbs for 3 seconds and falls for 6, and the
// face refuses presses for all 9. cooling_ is true only for the last 6.
Sequence AbilityButton::UtilityActivated(float duration, float cooldown) {
  Tweens::PunchScale(transform(), Vector3(-kPunch), kPunchTime, kPunchVibrations, 1.0f);
  SetFaceTakesPresses(false);
  if (Image* fill = fillImg.Get()) {
    Tweens::Kill(fill);
    Tweens::FillAmount(fill, 1.0f, duration).SetEase(Ease::Linear);
  }
  co_await WaitForSeconds(duration);
  StartCooldown(cooldown);
}

void AbilityButton::ResetCooldown() {
  if (Image* fill = fillImg.Get()) {
    Tweens::Kill(fill);
    fill->fillAmount = 0;
  }
  // A cooldown left running would add a second full load when its wait ended.
  StopAllSequences();
  cooling_ = false;
  if (UIEffect* effect = uiEffect.Get()) {
    Tweens::Kill(effect);
    effect->effectFactor = 0;
  }
  if (UtilitySystem* u = utility.Get()) u->StopAbility();
  if (WeaponSystem* w = weapon.Get()) {
    // Zeroed first because ChangeAmmoCount adds: with 2 of 5 left, the refill would otherwise give
    // 7.
    w->ammoLeft = 0;
    ChangeAmmoCount(w->ammoCapacity, false);
    lastAmmoCount = w->ammoLeft;
    if (useAmmoCount) ShowAmmo(true);
  }
}

void AbilityButton::Darken() {
  // An interrupted cooldown would otherwise finish later, restoring the size, opening the face and
  // refilling a button whose module is gone.
  StopAllSequences();
  cooling_ = false;
  if (WeaponSystem* w = weapon.Get()) w->StopFireContinuous();
  if (useAmmoCount) ShowAmmo(false);
  Tweens::Kill(transform());
  Tweens::Scale(transform(), baseScale * kShrink, kTweenTime);
  if (Image* fill = fillImg.Get()) {
    Tweens::Kill(fill);
    fill->fillAmount = 0;
  }
  SetFaceTakesPresses(false);
  if (Image* face = buttonImg.Get()) Tweens::Color(face, darkenColor, kDarkenTime);
  dark_ = true;
}

void AbilityButton::Lighten() {
  ResetCooldown();
  if (UIEffect* effect = uiEffect.Get()) Tweens::Kill(effect);
  // ResetCooldown leaves scale, face flag and colour alone, so they are restored here. Each tween
  // is killed before its value is set, since a running one would write over it.
  Tweens::Kill(transform());
  transform()->SetLocalScale(baseScale);
  SetFaceTakesPresses(true);
  if (Image* face = buttonImg.Get()) {
    Tweens::Kill(face);
    face->color = Color::White();
  }
  dark_ = false;
}

}  // namespace scrap
