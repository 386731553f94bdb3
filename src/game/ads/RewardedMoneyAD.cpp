/*
 * Runs a roulette whose arrow angle decides how much extra money an advertisement pays. Show
 * resets the offer and starts the swing, LateUpdate turns the angle into an extra while the
 * roulette handle is set, and a tap freezes the result. A second later the extra goes to the ad
 * manager and the widget hides. The pending reward holds the extra alone, while the label shows it
 * together with the base.
 */
#include "game/ads/RewardedMoneyAD.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "game/ads/AdManager.h"
#include "game/core/Saturating.h"
#include "platform/PublisherSdk.h"
#include "platform/Tween.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(RewardedMoneyAD);

namespace {
constexpr float kSwingEndZ = -90.0f;
constexpr float kSwingTime = 2.0f;
constexpr float kFadeInTime = 0.3f;
constexpr float kLowZoneBelow = 116.0f;
constexpr float kHighZoneAbove = 162.0f;
constexpr int kLowTimes = 1, kMiddleTimes = 3, kHighTimes = 5;
constexpr float kPunch = 0.2f;
constexpr float kPunchTime = 0.9f;
constexpr int kPunchVibrations = 3;
constexpr float kPunchElasticity = 1.0f;
constexpr float kTapWait = 1.0f;
constexpr int kUnreadyTimes = 2;  // what the widget shows when no roulette can run

// Multiplies in 64 bits and clamps, so 1,000,000,000 times 5 gives 2,147,483,647 instead of
// overflowing.
int Times(int count, int times) {
  return static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(count) * times,
                                              std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max()));
}
}  // namespace

std::optional<int> RewardedMoneyAD::ZoneExtra(float eulerZ, int count) {
  float z = std::fmod(eulerZ, 360.0f);
  // fmod keeps the sign of its input, so -90 becomes 270 here. With count 100, 270 gives a = 90
  // and pays 100, 300 gives a = 120 and pays 300, and 0 gives a = 180 and pays 500.
  if (z < 0) z += 360.0f;
  const float a = std::fabs(z - 180.0f);
  if (a < kLowZoneBelow) return Times(count, kLowTimes);
  if (a < kHighZoneAbove) return Times(count, kMiddleTimes);
  if (a > kHighZoneAbove) return Times(count, kHighTimes);
  return std::nullopt;
}

void RewardedMoneyAD::Load(ContentReader& r) {
  r.Require("moneyCountText", moneyCountText);
  r.Require("canvasGroup", canvasGroup);
  r.Require("arrow", arrow);
  r.Read("baseScale", baseScale);
}

void RewardedMoneyAD::Awake() {
  if (Image* a = arrow.Get()) baseArrowRotation = a->transform()->Rotation();
}

void RewardedMoneyAD::OnDisable() {
  if (Image* a = arrow.Get()) Tweens::Kill(a->transform());
}

void RewardedMoneyAD::Show(int moneyCount) {
  count = moneyCount;
  // Zero makes the first zone found count as a change and write its total. With a base of 0 no
  // change is seen, but the label already reads 0.
  rewardPending = 0;
  tapped_ = false;
  UpdateRewardText(static_cast<float>(Times(count, kUnreadyTimes)));
  CanvasGroup* group = canvasGroup.Get();
  if (!PublisherSdk::Get().IsRewardedReady()) {
    if (group) {
      group->alpha = 0.5f;
      group->blocksRaycasts = false;
    }
    return;
  }
  if (group) {
    // The callback holds a Ref and checks it, because the group may be gone when the fade ends.
    // Until then the widget takes no taps.
    Ref<CanvasGroup> held(group);
    group->blocksRaycasts = false;
    Tweens::Fade(group, 1.0f, kFadeInTime).OnComplete([held] {
      if (CanvasGroup* g = held.Get()) g->blocksRaycasts = true;
    });
  }
  if (roulette_) StopSequence(roulette_);
  if (gameObject()->ActiveInHierarchy()) roulette_ = StartSequence(RouletteSequence());
}

void RewardedMoneyAD::UpdateRewardText(float newCount) {
  if (TextLabel* label = moneyCountText.Get()) {
    label->SetText(std::to_string(static_cast<long long>(std::llround(newCount))));
  }
}

Sequence RewardedMoneyAD::RouletteSequence() {
  if (Image* a = arrow.Get()) {
    Transform* t = a->transform();
    // A repeated Show may find the arrow mid-swing, so the old tween goes and the swing starts
    // again from the stored rotation.
    Tweens::Kill(t);
    t->SetRotation(baseArrowRotation);
    Tweens::Rotate(t, Vector3(0.0f, 0.0f, kSwingEndZ), kSwingTime)
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo);
  }
  UpdateZone();
  // The zone follows the arrow in LateUpdate, after the frame's tweens moved it; this sequence
  // only marks the roulette as running.
  co_await WaitWhile([] { return true; });
}

void RewardedMoneyAD::LateUpdate() {
  if (roulette_) UpdateZone();
}

void RewardedMoneyAD::UpdateZone() {
  const Image* a = arrow.Get();
  if (!a) return;
  const std::optional<int> extra =
      ZoneExtra(math::EulerAngles(a->transform()->Rotation()).z, count);
  // The label is rewritten only when the extra changes: with a base of 100, entering the middle
  // zone sets 300 and shows 400.
  if (!extra || *extra == rewardPending) return;
  rewardPending = *extra;
  UpdateRewardText(static_cast<float>(SaturatingAdd(rewardPending, count)));
}

void RewardedMoneyAD::OnPointerDown(const PointerEventData&) {
  // Only the first tap counts until Show runs again.
  if (tapped_) return;
  tapped_ = true;
  if (Image* a = arrow.Get()) Tweens::Kill(a->transform());
  // The extra is the zone the arrow stopped in, even if it crossed a line since the last frame.
  UpdateZone();
  if (CanvasGroup* group = canvasGroup.Get()) group->blocksRaycasts = false;
  if (roulette_) StopSequence(roulette_);
  // An empty handle stops LateUpdate from touching the extra during the wait before the request.
  roulette_ = SequenceHandle();
  StartSequence(TapSequence());
}

Sequence RewardedMoneyAD::TapSequence() {
  Tweens::PunchScale(transform(), Vector3(kPunch), kPunchTime, kPunchVibrations, kPunchElasticity);
  // The wait outlasts the 0.9 second punch, so the animation finishes before the widget hides.
  co_await WaitForSeconds(kTapWait);
  if (AdManager* ads = AdManager::Instance())
    ads->ShowRewarded(AdRewardType::multiply, rewardPending);
  if (CanvasGroup* group = canvasGroup.Get()) {
    Tweens::Kill(group);
    group->alpha = 0.0f;
    group->blocksRaycasts = false;
  }
  gameObject()->SetActive(false);
}

// Only the pointer is cut off: a running roulette keeps swinging and updating the total, and the
// alpha stays where the fade had brought it.
void RewardedMoneyAD::DisableInput() {
  if (CanvasGroup* group = canvasGroup.Get()) {
    Tweens::Kill(group);  // a fade still running would switch the pointer back on at its end
    group->blocksRaycasts = false;
  }
}

}  // namespace scrap
