/*
 * Holds the money balance and animates the label that shows it. moneyCount is the true balance;
 * previousMoneyCount is the number on display and is tweened towards RevealedBalance, the balance
 * less the silent credits in unrevealed_. Visible changes run through ChangeSequence, which also
 * saves. Silent ones wait in unrevealed_ until VisualUpdate clears it and counts up.
 */
#include "game/ui/MoneyManager.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

#include "game/core/MainManager.h"
#include "game/core/Saturating.h"
#include "game/core/SaveManager.h"
#include "platform/Audio.h"
#include "platform/Tween.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(MoneyManager);

namespace {
constexpr int kCountUpFrom = 6;  // smaller changes (and every debit) jump straight there
constexpr float kCountUpTime = 0.3f;
constexpr float kTickSeconds = 0.06f;
constexpr float kPunchStrength = 0.2f;
constexpr float kMoneyPunchTime = 0.3f;
constexpr int kMoneyPunchVibrations = 5;
constexpr float kMoneyPunchElasticity = 0.0f;
constexpr float kSlideDistance = -250.0f;
constexpr float kMoneySlideTime = 0.3f;
}  // namespace

void MoneyManager::Load(ContentReader& r) {
  r.Read("moneyGO", moneyGO);
  r.Read("moneyText", moneyText);
}

void MoneyManager::Awake() {
  if (MainManager* main = MainManager::Instance()) main->moneyManager = this;
  // Taken before the first punch, so Punch can put the counter back to exactly this scale.
  if (GameObject* counter = moneyGO.Get()) baseMoneyGOScale = counter->transform()->LocalScale();
  Ref<MoneyManager> self(this);
  scriptHooks_.push_back(
      ScriptHooks::AddDump("money", [self] { return self ? self->moneyCount : 0; }));
  scriptHooks_.push_back(
      ScriptHooks::AddDump("moneyShown", [self] { return self ? self->ShownAmount() : 0; }));
  // add-money N: a credit (or, negative, a debit) through the one way money changes, as the
  // item spawner's money action does; it lands in the next frame.
  scriptHooks_.push_back(ScriptHooks::AddCommand(
      "add-money", [self](const std::vector<std::string>& args, std::string& error) -> int {
        int amount = 0;
        const std::string& s = args.empty() ? std::string() : args[0];
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), amount);
        // The whole argument must be a number: for "12x" parsing stops at the x, p is short of the
        // end, and the command is refused.
        if (args.size() != 1 || ec != std::errc() || p != s.data() + s.size()) {
          error = "usage: add-money N (a whole number, negative to take)";
          return -1;
        }
        // ChangeCurrentAmount drops a change on an inactive object without a word, so the script
        // gets its error here.
        if (!self || !self->gameObject()->ActiveInHierarchy()) {
          error = "no active money counter in the scene";
          return -1;
        }
        self->ChangeCurrentAmount(amount, 0.0f, false);
        return 2;  // the change lands in the frame after the call
      }));
}

void MoneyManager::OnDestroy() {
  for (int id : scriptHooks_) ScriptHooks::Remove(id);
  scriptHooks_.clear();
}

int MoneyManager::ShownAmount() const {
  if (const TextLabel* label = moneyText.Get()) {
    const std::string& s = label->Text();
    int shown = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), shown);
    if (ec == std::errc() && p == s.data() + s.size()) return shown;
  }
  return previousMoneyCount;
}

void MoneyManager::Start() {
  MoneyTween();
}

void MoneyManager::Update() {
  // This stops writing once the two numbers are equal, so the last step of a count is written by
  // Correction.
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
  // The balance changes before the save and before any animation, so what is stored never depends
  // on the tween.
  moneyCount = SaturatingAdd(moneyCount, money);
  if (invisible) unrevealed_ = SaturatingAdd(unrevealed_, money);
  SaveManager::SaveData();
  if (invisible) co_return;
  // A credit of 5 or a debit of 100 jumps to the new number; a credit of 6 counts up.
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

void MoneyManager::Bank(int money) {
  moneyCount = SaturatingAdd(moneyCount, money);
  // Both sums rise alike, so the counter stays put: with 100 in the balance, banking 40 gives 140
  // - 40 = 100 until VisualUpdate sets unrevealed_ to 0.
  unrevealed_ = SaturatingAdd(unrevealed_, money);
}

int MoneyManager::RevealedBalance() const {
  // Worked out in 64 bits because the difference can leave the int range: 2000000000 less
  // -1000000000 is 3000000000, which is then held at 2147483647.
  const int64_t shown = static_cast<int64_t>(moneyCount) - unrevealed_;
  return static_cast<int>(
      std::clamp<int64_t>(shown, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void MoneyManager::Punch() {
  GameObject* counter = moneyGO.Get();
  if (!counter) return;
  // The punch can outlast the counter or this component, so its end checks both before it touches
  // the scale.
  Ref<GameObject> keep(counter);
  Ref<MoneyManager> self(this);
  Tweens::PunchScale(counter->transform(), Vector3(kPunchStrength), kMoneyPunchTime, kMoneyPunchVibrations,
                     kMoneyPunchElasticity)
      .OnComplete([self, keep] {
        if (self && keep) keep->transform()->SetLocalScale(self->baseMoneyGOScale);
      });
}

void MoneyManager::MoneyTween() {
  // The target is fixed when the tween starts. A change made during the count is picked up at the
  // end, where Correction works out the balance again.
  const int target = RevealedBalance();
  Tweens::To(
      this, [this] { return previousMoneyCount; },
      [this](int v) {
        // A tick per step of the count, no faster than the tick itself lasts.
        if (v != previousMoneyCount && Time::RealTime() - lastTickTime_ >= kTickSeconds) {
          lastTickTime_ = Time::RealTime();
          Audio::Play("money_tick");
        }
        previousMoneyCount = v;
      },
      target, kCountUpTime)
      .OnComplete([this] { Correction(); });
}

void MoneyManager::Correction() {
  previousMoneyCount = RevealedBalance();
  ShowAmount(previousMoneyCount);
}

void MoneyManager::VisualUpdate() {
  unrevealed_ = 0;
  MoneyTween();
  Punch();
}

void MoneyManager::ShowMoney() {
  GameObject* counter = moneyGO.Get();
  if (!counter) return;
  Transform* t = counter->transform();
  // The target is relative to the present x: a counter at 100 ends at -150.
  Tweens::LocalMoveX(t, t->LocalPosition().x + kSlideDistance, kMoneySlideTime).SetEase(Ease::OutSine);
}

}  // namespace scrap
