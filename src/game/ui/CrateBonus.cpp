/*
 * Fixes the crate's reward once in Start, shows it on the label and waits for a press or the next
 * level start. Both end in Despawn, which unsubscribes and destroys the object; a press first
 * hands the reward to the ad manager.
 */
#include "game/ui/CrateBonus.h"

#include <cmath>
#include <string>

#include "game/ads/AdManager.h"
#include "game/core/EventManager.h"
#include "game/core/LevelManager.h"
#include "game/core/MainManager.h"
#include "game/track/ProceduralManager.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(CrateBonus);

void CrateBonus::Load(ContentReader& r) {
  r.Read("rewardText", rewardText);
}

int CrateBonus::RewardFor(float curveValue, int stage) {
  constexpr int kPerCurveUnit = 20, kPerStage = 10;
  // The curve value loses its fraction before scaling: 3.7 at stage 2 gives 3 * 20 + 2 * 10 = 80.
  return static_cast<int>(std::trunc(curveValue)) * kPerCurveUnit + stage * kPerStage;
}

void CrateBonus::Start() {
  MainManager* main = MainManager::Instance();
  const LevelManager* levels = main ? main->levelManager.Get() : nullptr;
  const ProceduralManager* procedural = main ? main->proceduralManager.Get() : nullptr;
  const int level = levels ? levels->currentLevel : 0;
  const int stage = levels ? levels->currentStage : 0;
  // A missing manager contributes zero instead of stopping the crate from starting.
  const float curve = procedural ? procedural->moneyReward.Evaluate(static_cast<float>(level)) : 0;
  reward = RewardFor(curve, stage);
  if (TextLabel* label = rewardText.Get()) label->SetText(std::to_string(reward));
  EventManager::OnLevelStart += GameAction::Bind(this, &CrateBonus::Despawn);
  subscribed_ = true;
}

void CrateBonus::OnPointerDown(const PointerEventData&) {
  if (AdManager* ads = MainManager::Find(&MainManager::adManager))
    ads->ShowRewardedCrate(AdRewardType::coins_1, reward);
  Despawn();
}

void CrateBonus::Despawn() {
  if (subscribed_) EventManager::OnLevelStart -= GameAction::Bind(this, &CrateBonus::Despawn);
  subscribed_ = false;
  gameObject()->GetScene()->Destroy(gameObject());
}

void CrateBonus::OnDestroy() {
  // Covers destruction that did not go through Despawn; the flag keeps the handler from being
  // removed twice.
  if (subscribed_) EventManager::OnLevelStart -= GameAction::Bind(this, &CrateBonus::Despawn);
  subscribed_ = false;
}

}  // namespace scrap
