// The player's one currency: the balance, every credit and debit, and the money counter that
// counts up to it.
#pragma once

#include <vector>

#include "platform/Engine.h"
#include "platform/UI.h"

namespace scrap {

/// One per scene, on the game UI; registers itself as MainManager's moneyManager at creation.
/// The counter shows previousMoneyCount, tweened towards the balance, so a credit can be made
/// silently and revealed later (until then the counter leaves it out).
class MoneyManager : public Component {
 public:
  int moneyCount = 0;
  Ref<GameObject> moneyGO;
  Ref<TextLabel> moneyText;
  int previousMoneyCount = 0;
  Vector3 baseMoneyGOScale{1};

  void Load(ContentReader& reader) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  /// Adds money (negative to debit) after delay seconds of game time, never within the call;
  /// invisible keeps the counter as it is.
  void ChangeCurrentAmount(int money, float delay, bool invisible);
  /// Adds money to the balance at once and silently, for a caller that saves it in its own save
  /// in this frame (a stage's reward, saved with the stage advance).
  void Bank(int money);
  /// Counts the counter up to the balance and punches it (reveals a silent credit).
  void VisualUpdate();
  void MoneyTween();
  void Correction();
  /// Slides the counter 250 units to the left.
  void ShowMoney();
  /// The number the counter shows now (its label, else previousMoneyCount).
  int ShownAmount() const;
  /// The balance without the silent credits not yet revealed: where the counter settles.
  int RevealedBalance() const;

 private:
  float lastTickTime_ = -1.0f;
  Sequence ChangeSequence(int money, float delay, bool invisible);
  void Punch();
  void ShowAmount(int amount);

  std::vector<int> scriptHooks_;
  // Silent credits (the finish window's) the counter has not shown yet: a visible change in the
  // meantime settles on the balance without them, and VisualUpdate reveals them.
  int unrevealed_ = 0;
};

}  // namespace scrap
