#include "game/ui/MoneyManager.h"

#include <string>

#include "game/core/MainManager.h"
#include "game/core/SaveManager.h"
#include "platform/Tween.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(MoneyManager);

namespace {
constexpr int kCountUpFrom = 6;  // smaller changes (and every debit) jump straight there
constexpr float kCountUpTime = 0.3f;
constexpr float kPunchStrength = 0.2f;
constexpr float kPunchTime = 0.3f;
constexpr int kPunchVibrations = 5;
constexpr float kPunchElasticity = 0.0f;
constexpr float kSlideDistance = -250.0f;
constexpr float kSlideTime = 0.3f;
}  // namespace

void MoneyManager::Load(ContentReader& r) {
  r.Read("moneyGO", moneyGO);
  r.Read("moneyText", moneyText);
}

void MoneyManager::Awake() {
  if (MainManager* main = MainManager::Instance()) main->moneyManager = this;
  if (GameObject* counter = moneyGO.Get()) baseMoneyGOScale = counter->transform()->LocalScale();
}

void MoneyManager::Start() {
  MoneyTween();
}

void MoneyManager::Update() {
  if (previousMoneyCount != moneyCount) ShowAmount(previousMoneyCount);
}

void MoneyManager::ShowAmount(int amount) {
  if (TextLabel* label = moneyText.Get()) label->SetText(std::to_string(amount));
}

void MoneyManager::ChangeCurrentAmount(int money, float delay, bool invisible) {
  if (gameObject()->ActiveInHierarchy()) StartSequence(ChangeSequence(money, delay, invisible));
}

Sequence MoneyManager::ChangeSequence(int money, float delay, bool invisible) {
  // Even without a delay the change lands in a later frame, never inside the call.
  if (delay > 0) {
    co_await WaitForSeconds(delay);
  } else {
    co_await NextFrame();
  }
  moneyCount += money;
  SaveManager::SaveData();
  if (invisible) co_return;
  if (money < kCountUpFrom) {
    Correction();
  } else {
    MoneyTween();
  }
  if (GameObject* counter = moneyGO.Get()) {
    if (Tweens::IsTweening(counter->transform())) Tweens::Kill(counter->transform(), true);
  }
  Punch();
}

void MoneyManager::Punch() {
  GameObject* counter = moneyGO.Get();
  if (!counter) return;
  Ref<GameObject> keep(counter);
  Ref<MoneyManager> self(this);
  Tweens::PunchScale(counter->transform(), Vector3(kPunchStrength), kPunchTime, kPunchVibrations,
                     kPunchElasticity)
      .OnComplete([self, keep] {
        if (self && keep) keep->transform()->SetLocalScale(self->baseMoneyGOScale);
      });
}

void MoneyManager::MoneyTween() {
  const int target = moneyCount;
  Tweens::To(
      this, [this] { return previousMoneyCount; }, [this](int v) { previousMoneyCount = v; },
      target, kCountUpTime)
      .OnComplete([this] { Correction(); });
}

void MoneyManager::Correction() {
  previousMoneyCount = moneyCount;
  ShowAmount(moneyCount);
}

void MoneyManager::VisualUpdate() {
  MoneyTween();
  Punch();
}

void MoneyManager::ShowMoney() {
  GameObject* counter = moneyGO.Get();
  if (!counter) return;
  Transform* t = counter->transform();
  Tweens::LocalMoveX(t, t->LocalPosition().x + kSlideDistance, kSlideTime).SetEase(Ease::OutSine);
}

}  // namespace scrap
