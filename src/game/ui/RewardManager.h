// The finish window at every stage end: headline, money, items given or a choice of cards,
// the rewarded offers, the silent credit, and the way back to the garage.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/ui/Reward.h"
#include "platform/Engine.h"
#include "platform/UI.h"

namespace scrap {

class LevelManager;
struct InventoryItemSO;

/// Where the finish window is: one step of its sequence at a time.
enum class FinishWindowState {
  Idle,       // not shown
  Dealing,    // shown, its steps running
  Choosing,   // the choice's cards are dealt or dealing, waiting for a pick
  ItemOffer,  // waiting for the bonus-item offer to end
  Ended,      // money credited, waiting for Continue
  Closing,    // Continue taken: fading out, back to the garage
};

/// One per scene, on the finish window's canvas. Registers itself as MainManager's
/// rewardManager before its first frame (at creation, so a stage end in the first frame finds
/// it too). Idle until ShowFinishWindow; runs its sequence to the end of the window, then waits
/// for Continue.
class RewardManager : public Component {
 public:
  /// How many bonus items of adItems have been handed out (never reset).
  static constexpr const char* kUnlockedItemKey = "UnlockedItem";
  /// A choice of cards not picked yet (int array: the window's money, then the card item ids);
  /// empty when none. It is offered again at the next start.
  static constexpr const char* kPendingChoiceKey = "PendingRewardChoice";

  Ref<CanvasGroup> mainCanvasGroup;
  Ref<CanvasGroup> moneyGroup;
  Ref<TextLabel> progressText;
  Ref<TextLabel> tapToContinueText;
  Ref<TextLabel> noThanksText;
  Ref<TextLabel> noThanksADText;
  Ref<TextLabel> rewardMoneyText;
  Ref<TextLabel> rewardText;
  Ref<TextLabel> chooseRewardText;
  Ref<Image> tint;
  Ref<Transform> rewardHolder;
  Ref<Transform> rewardChooseHolder;
  TemplateRef itemTemplate;
  TemplateRef itemTemplatePressable;
  TemplateRef moneyRewardPressable;
  /// Bonus items (asset names), handed out one per bonus-item window in list order.
  std::vector<std::string> adItems;
  Ref<LevelManager> levelManager;
  /// Every card of the current window, in order.
  std::vector<Ref<GameObject>> itemsTemp;
  int currentMoneyReward = 0;
  /// The bonus-item offer's outcome: the advertisement paid out.
  bool adOfferSuccess = false;
  int rewardChosen = 0;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  /// Starts the window for the stage just finished; the level manager calls it before it
  /// advances, so the first step sees the finished stage and the rest the next one.
  void ShowFinishWindow(const Reward& reward);
  /// Pays the window's reward into the saved state at once: its money (silently: the counter
  /// keeps its number until Continue), the items given, and the choice as a pending one. The
  /// level manager calls it after advancing and before its save, so the reward is in the same
  /// save as the stage advance; the window only reveals what is already paid.
  void BankReward();
  /// Picks card num of the choice.
  void RewardPicked(int num);
  /// An offer was taken: the no-thanks control gives way to the pulsing continue control.
  void SwitchToContinue();
  /// Ends the bonus-item offer; adClicked: the advertisement paid out.
  void ItemADProceed(bool adClicked);
  /// The decline control of the bonus-item offer.
  void ContinueAD();
  /// The action of the continue and no-thanks controls: closes the window.
  void Continue();
  /// Returns the window to idle and destroys its cards.
  void CleanUp();
  /// Stores the unlock key of a weapon of the locked table; other names do nothing.
  void MarkUnlocked(std::string_view itemName);
  /// Shows a multiplied amount on the money line.
  void MultiplyRewardMoney(int newMoney);
  /// The definitions of the weapons whose unlock key is absent, in table order (weapons the
  /// item table lacks are left out).
  std::vector<const InventoryItemSO*> GetLockedRewardsList() const;

  /// The window is up: from ShowFinishWindow until Continue has put the garage back.
  bool IsShown() const { return state_ != FinishWindowState::Idle; }
  /// The window has run to its end (money credited) and waits for Continue.
  bool IsWaitingForContinue() const { return state_ == FinishWindowState::Ended && !Closing(); }
  /// The choice waits for a pick (its cards may still be dealing).
  bool IsChoosing() const { return state_ == FinishWindowState::Choosing; }
  /// The bonus-item offer waits for its answer.
  bool IsOfferingItem() const { return state_ == FinishWindowState::ItemOffer; }
  FinishWindowState State() const { return state_; }
  /// The continue control on screen (the pulsing one or no-thanks), or null.
  GameObject* ContinueControl() const;
  /// Money credited by the last window that reached its end.
  int LastCreditedMoney() const { return lastCredited_; }
  /// The money of a window: the record's, or the curve's at the level and stage given.
  int MoneyOf(const Reward& reward, int level, int stage) const;

 private:
  Sequence ShowSequence(Reward reward);
  // A choice left unpicked by the last session is offered again, over the garage.
  Sequence ResumeSequence();
  // Steps 2 to 12 of the window.
  Sequence WindowSteps(Reward reward);
  Sequence ChoiceSteps(Reward reward);
  Sequence FixedItemSteps(Reward reward);
  Sequence ContinueSequence();
  std::vector<const InventoryItemSO*> BuildChoice(const Reward& reward) const;
  GameObject* MakeCard(const TemplateRef& source, Transform* parent);
  void FillCard(GameObject* card, const InventoryItemSO& item, float time);
  void StartPulse(TextLabel* label);
  void Credit(int amount);
  void SavePendingChoice() const;
  void ApplyPick(int picked);
  void Offers(const Reward& reward, bool upgradeAllowed);
  void ShowMoney(int amount);
  // The screens' side of the window: the progress bar's mark, the garage screen, the bar.
  void CheckProgressMark();
  void RestoreGarageScreen();
  void ShowProgressBar();
  void SetShown(bool shown);
  // The wait named ends: the window goes on dealing. Nothing when it is not waiting there.
  void EndWait(FinishWindowState waiting);
  // Continue was taken: its close waits for the window's end or is under way.
  bool Closing() const;
  nlohmann::json Dump() const;

  Reward reward_;                                  // the record of the window on screen
  std::vector<const InventoryItemSO*> choice_;     // the cards of the choice, built when banked
  std::vector<const InventoryItemSO*> cardItems_;  // the definition of each card of itemsTemp
  Ref<GameObject> lastCard_;  // the card being dealt joins itemsTemp only after its wait
  SequenceHandle showSequence_;
  SequenceHandle closeSequence_;
  FinishWindowState state_ = FinishWindowState::Idle;
  // Facts of the window on screen, apart from where it is:
  bool credited_ = false;  // its reward is in the balance and the inventory
  bool resumed_ = false;   // a choice left open by the last session, over the garage
  int lastCredited_ = 0;
  int shownMoney_ = 0;
  int dumpHook_ = 0;
};

}  // namespace scrap
