/*
 * Runs the finish window from the end of a stage to the return to the garage. ShowFinishWindow
 * starts ShowSequence, whose WindowSteps deals the headline, the money and then a choice or the
 * fixed items. The sequences wait on state_, which RewardPicked, ItemADProceed and ContinueAD move
 * on; Continue closes the window once it has reached Ended. Paying is separate from showing:
 * BankReward pays a window once, guarded by credited_, and stores an open choice, which
 * ResumeSequence brings back at the next start.
 */
#include "game/ui/RewardManager.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "game/ads/AdManager.h"
#include "game/car/CarController.h"
#include "game/core/EventManager.h"
#include "game/core/LevelManager.h"
#include "game/core/MainManager.h"
#include "game/core/Saturating.h"
#include "game/core/SaveManager.h"
#include "game/core/StoredPrefs.h"
#include "game/garage/InventoryItemSO.h"
#include "game/garage/InventoryManager.h"
#include "game/track/ProceduralManager.h"
#include "game/tutorial/TutorialManager.h"
#include "game/ui/MoneyManager.h"
#include "game/ui/ProgressBar.h"
#include "game/ui/RewardRules.h"
#include "game/ui/UIManager.h"
#include "platform/Audio.h"
#include "platform/Tween.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(RewardManager);

namespace {

constexpr float kFadeTime = 0.5f;
constexpr float kStepWait = 0.5f;
constexpr float kFirstWait = 1.0f;
constexpr float kCardWait = 0.3f;
constexpr float kChoiceCardTime = 0.3f;
constexpr float kGivenCardTime = 0.5f;
constexpr float kCardFadeOut = 0.3f;
constexpr float kPopScale = 1.5f;
constexpr float kCardStartX = 540.0f;
constexpr float kChoicePulseScale = 1.2f;
constexpr float kChoicePulseTime = 2.0f;
constexpr float kCloseFade = 0.3f;
constexpr int kInterstitialAfterLevels = 3;
constexpr int kChooseTutorialLevel = 3;
constexpr int kChooseTutorialStage = 3;
constexpr int kBumperTutorialLevel = 2;

// A definition of the item table by asset name; null (and logged) when the table lacks it.
const InventoryItemSO* ItemNamed(const std::string& assetName) {
  // Without an inventory, or for an empty name, the result is null with no warning. FixedItemSteps
  // relies on this when a bonus item names no next level.
  InventoryManager* inventory = MainManager::Inventory();
  if (!inventory || assetName.empty()) return nullptr;
  const InventoryItemSO* item = inventory->GetItemSO(inventory->itemsSO.IdOfName(assetName));
  if (!item) Log::Warning("Reward item " + assetName + " is not in the item table; left out");
  return item;
}

// Keeps the order but drops names the table lacks, so an index into the result need not match one
// into names.
std::vector<const InventoryItemSO*> ItemsNamed(const std::vector<std::string>& names) {
  std::vector<const InventoryItemSO*> out;
  for (const std::string& n : names) {
    if (const InventoryItemSO* item = ItemNamed(n)) out.push_back(item);
  }
  return out;
}

// Scale to 1.5 at once, then back to one over time.
void PopIn(Transform* t, float time) {
  if (!t) return;
  t->SetLocalScale(Vector3(kPopScale));
  Tweens::Scale(t, 1.0f, time);
}

// The index is a position in the card template: FillCard takes the icon from child 2 and the
// caption from child 3, so reordering a template's children breaks the cards.
template <class T>
T* ChildComponent(GameObject* card, int index) {
  Transform* child = card ? card->transform()->GetChild(index) : nullptr;
  return child ? child->gameObject()->GetComponentInChildren<T>(true) : nullptr;
}

}  // namespace

void RewardManager::Load(ContentReader& r) {
  r.Require("mainCanvasGroup", mainCanvasGroup);
  r.Require("moneyGroup", moneyGroup);
  r.Require("progressText", progressText);
  r.Require("tapToContinueText", tapToContinueText);
  r.Require("noThanksText", noThanksText);
  r.Require("noThanksADText", noThanksADText);
  r.Require("rewardMoneyText", rewardMoneyText);
  r.Require("rewardText", rewardText);
  r.Require("chooseRewardText", chooseRewardText);
  r.Require("tint", tint);
  r.Require("rewardHolder", rewardHolder);
  r.Require("rewardChooseHolder", rewardChooseHolder);
  r.Require("itemTemplate", itemTemplate);
  r.Require("itemTemplatePressable", itemTemplatePressable);
  r.Require("moneyRewardPressable", moneyRewardPressable);
  // With an empty list FixedItemSteps hands out no bonus item.
  r.Read("adItems", adItems);
}

void RewardManager::Awake() {
  if (MainManager* main = MainManager::Instance()) main->rewardManager = this;
  // The controls carry their actions through their buttons; content only places them.
  Ref<RewardManager> self(this);
  // The listener holds a Ref, not a bare pointer, so a press after this component is gone does
  // nothing. A label without a Button is passed over.
  auto wire = [self](TextLabel* label, void (RewardManager::*action)()) {
    Button* button = label ? label->gameObject()->GetComponent<Button>() : nullptr;
    if (!button) return;
    button->AddListener([self, action] {
      if (RewardManager* m = self.Get()) (m->*action)();
    });
  };
  wire(tapToContinueText.Get(), &RewardManager::Continue);
  wire(noThanksText.Get(), &RewardManager::Continue);
  wire(noThanksADText.Get(), &RewardManager::ContinueAD);
  // The group stays active but invisible, so it must also let presses through to what lies beneath
  // until a window opens.
  if (CanvasGroup* group = mainCanvasGroup.Get()) {
    group->alpha = 0.0f;
    group->blocksRaycasts = false;
  }
  dumpHook_ = ScriptHooks::AddDump("finishWindow", [self]() -> nlohmann::json {
    return self ? self->Dump() : nlohmann::json();
  });
}

void RewardManager::Start() {
  // May still be null here; ShowFinishWindow then looks again.
  if (MainManager* main = MainManager::Instance()) levelManager = main->levelManager;
  // After the saved state has loaded (a store of another version is wiped first).
  StartSequence(ResumeSequence());
}

void RewardManager::OnDestroy() {
  ScriptHooks::Remove(dumpHook_);
  dumpHook_ = 0;
}

// Without a procedural manager the curve counts as 0. Level and stage are parameters because the
// level manager moves on to the next stage while the window is up.
int RewardManager::MoneyOf(const Reward& reward, int level, int stage) const {
  const ProceduralManager* procedural = MainManager::Procedural();
  const float curve = procedural ? procedural->moneyReward.Evaluate(static_cast<float>(level)) : 0;
  return RewardRules::Money(reward, curve, stage);
}

void RewardManager::ShowFinishWindow(const Reward& reward) {
  if (!levelManager) {
    if (MainManager* main = MainManager::Instance()) levelManager = main->levelManager;
  }
  if (state_ != FinishWindowState::Idle) {
    // A second stage end before the player continued (only a debug finish does that): the
    // first window ends at once, paying what it still owes. A close asked of it is dropped
    // with it, so it cannot close the new window when that one ends.
    StopSequence(showSequence_);
    StopSequence(closeSequence_);
    // Has to come before the fields below are reset: it pays from reward_, and credited_ tells it
    // whether that was done already.
    BankReward();  // only when not yet paid; an unpicked choice stays pending for the next start
    CleanUp();
    Tweens::Kill(mainCanvasGroup.Get());
  }
  // The state leaves Idle inside this call, so the caller can use BankReward right afterwards;
  // while Idle that method returns without paying.
  SetShown(true);
  Audio::Play("fanfare");
  reward_ = reward;
  resumed_ = false;
  choice_.clear();
  currentMoneyReward = 0;
  shownMoney_ = 0;
  // Lets BankReward pay again, once, for the new window.
  credited_ = false;
  lastCredited_ = 0;
  adOfferSuccess = false;
  if (CanvasGroup* group = mainCanvasGroup.Get()) group->blocksRaycasts = true;
  showSequence_ = StartSequence(ShowSequence(reward));
}

// Pays what the window owes without showing it. Money goes through Credit, which sets credited_
// and so blocks a second payment; then either the choice is built and stored or the fixed items
// are added. It does not call SaveData itself, so that a caller can put the payment into its own
// save, as WindowSteps does.
void RewardManager::BankReward() {
  if (state_ == FinishWindowState::Idle || credited_) return;
  LevelManager* levels = levelManager.Get();
  currentMoneyReward =
      MoneyOf(reward_, levels ? levels->currentLevel : 0, levels ? levels->currentStage : 0);
  Credit(currentMoneyReward);
  if (reward_.chooseRewards) {
    // Built once and kept, because BuildChoice can draw at random: a second build could offer
    // other cards than the ones stored.
    choice_ = BuildChoice(reward_);
    SavePendingChoice();
  } else if (InventoryManager* inventory = MainManager::Inventory()) {
    for (const InventoryItemSO* item : ItemsNamed(reward_.items)) inventory->AddItem(item, 1, true);
  }
}

// Stores the open choice as the money followed by the item ids: 40 money with items 3 and 7
// becomes {40, 3, 7}. With an empty choice_ it stores an empty list, which is how a pending choice
// is erased.
void RewardManager::SavePendingChoice() const {
  std::vector<int32_t> pending;
  const InventoryManager* inventory = MainManager::Inventory();
  if (inventory && !choice_.empty()) {
    pending.push_back(currentMoneyReward);
    for (const InventoryItemSO* item : choice_) pending.push_back(inventory->GetItemID(item));
  }
  StoredPrefs::SetIntArray(kPendingChoiceKey, pending);
}

Sequence RewardManager::ResumeSequence() {
  co_await WaitForSeconds(kFirstWait);
  const std::vector<int32_t> pending = StoredPrefs::GetIntArray(kPendingChoiceKey);
  InventoryManager* inventory = MainManager::Inventory();
  // Fewer than two entries means money without a card, so nothing to pick. A window opened during
  // the wait goes first, and the stored choice is left alone.
  if (pending.size() < 2 || !inventory || state_ != FinishWindowState::Idle) co_return;
  std::vector<const InventoryItemSO*> choice;
  for (size_t i = 1; i < pending.size(); ++i) {
    if (const InventoryItemSO* item = inventory->GetItemSO(pending[i])) {
      choice.push_back(item);
    } else {
      Log::Warning("The pending reward choice names item " + std::to_string(pending[i]) +
                   ", which the item table lacks; left out");
    }
  }
  // None of the stored items exists any more; the entry is erased so that later starts do not try
  // it again.
  if (choice.empty()) {
    StoredPrefs::SetIntArray(kPendingChoiceKey, {});
    co_return;
  }
  // The choice the last session left open comes back over the garage; its money is already in
  // the balance, so this window only shows it.
  Reward reward;
  // Nothing else is set, so the resumed window takes the choice path and makes no advertisement
  // offers.
  reward.chooseRewards = true;
  reward_ = reward;
  resumed_ = true;
  choice_ = std::move(choice);
  currentMoneyReward = pending[0];
  lastCredited_ = pending[0];
  // Keeps WindowSteps from calling BankReward, which would pay again and rebuild the choice from
  // this bare reward, giving an empty one.
  credited_ = true;
  adOfferSuccess = false;
  SetShown(true);
  if (CanvasGroup* group = mainCanvasGroup.Get()) group->blocksRaycasts = true;
  // Skips ShowSequence, since no stage has just ended: no OnLevelChange is raised and no progress
  // mark is ticked.
  showSequence_ = StartSequence(WindowSteps(reward));
}

Sequence RewardManager::ShowSequence(Reward reward) {
  // 1. Still on the stage just finished.
  LevelManager* levels = levelManager.Get();
  const int finishedLevel = levels ? levels->currentLevel : 0;
  const int finishedStage = levels ? levels->currentStage : 0;
  // In level 1 the event is raised after each stage, in later levels only after the last one.
  if (finishedStage == LevelManager::kLastStage || finishedLevel == 1) {
    EventManager::OnLevelChange.Raise();
  }
  // ProgressBar ticks the mark of the current stage, so this must come before the wait, during
  // which the level manager moves on.
  CheckProgressMark();
  co_await WaitForSeconds(kFirstWait);
  co_await WindowSteps(std::move(reward));
}

Sequence RewardManager::WindowSteps(Reward reward) {
  // 2. From here on the level manager stands on the next stage.
  SetActiveObject(tint.Get(), true);
  Tweens::Fade(mainCanvasGroup.Get(), 1.0f, kFadeTime);
  co_await WaitForSeconds(kStepWait);

  // 3. The headline.
  LevelManager* levels = levelManager.Get();
  const int level = levels ? levels->currentLevel : 0;
  const int stage = levels ? levels->currentStage : 0;
  if (TextLabel* headline = progressText.Get()) {
    headline->gameObject()->SetActive(true);
    // The numbers are those of the stage to come. Level 4 stage 1 therefore means that level 3 is
    // complete, while level 4 stage 2 means a checkpoint within level 4.
    headline->SetText(stage == 1 ? "LEVEL " + std::to_string(level - 1) + " COMPLETED!"
                                 : std::string("CHECKPOINT REACHED!"));
    PopIn(headline->transform(), kFadeTime);
    Tweens::Fade(headline, 1.0f, kFadeTime);
  }
  co_await WaitForSeconds(kStepWait);

  // 4. The money line.
  if (CanvasGroup* group = moneyGroup.Get()) {
    group->gameObject()->SetActive(true);
    Tweens::Fade(group, 1.0f, kFadeTime);
    PopIn(group->transform(), kFadeTime);
  }
  if (!credited_) {  // a window that no stage finish paid (FinishLevel banks it with its save)
    BankReward();
    SaveManager::SaveData();
  }
  ShowMoney(currentMoneyReward);
  if (reward.chooseRewards) {
    co_await WaitForSeconds(kStepWait);
    co_await ChoiceSteps(reward);
  } else {
    if (TextLabel* caption = rewardText.Get()) {
      caption->gameObject()->SetActive(true);
      Tweens::Fade(caption, 1.0f, kFadeTime);
    }
    co_await WaitForSeconds(kStepWait);
    co_await FixedItemSteps(reward);
  }

  // 12. The end of the window: the controls. The money went into the balance when the stage
  // ended; the counter reveals it on Continue.
  if (reward.bonusMoneyAD || reward.bonusUpgradeAD) {
    // This label and the tap label both lead to Continue. A reward with a money or upgrade offer
    // shows this one, and SwitchToContinue can put the other in its place.
    SetActiveObject(noThanksText.Get(), true);
  } else if (TextLabel* tap = tapToContinueText.Get()) {
    tap->gameObject()->SetActive(true);
    StartPulse(tap);
  }
  // ContinueSequence may already be waiting for this value if the player asked to close early.
  state_ = FinishWindowState::Ended;
}

Sequence RewardManager::ChoiceSteps(Reward reward) {
  // 5. The choice, built when the reward was banked.
  const std::vector<const InventoryItemSO*> choice = choice_;
  // Set before the first card is dealt, so the player can pick while others are still to come. The
  // deal then runs on and the wait below passes at once.
  state_ = FinishWindowState::Choosing;
  if (TextLabel* caption = chooseRewardText.Get()) {
    caption->gameObject()->SetActive(true);
    Tweens::Fade(caption, 1.0f, kFadeTime);
  }
  // 6. One card per entry.
  for (const InventoryItemSO* item : choice) {
    const TemplateRef& source = item->isMoney ? moneyRewardPressable : itemTemplatePressable;
    GameObject* card = MakeCard(source, rewardChooseHolder.Get());
    co_await WaitForSeconds(kCardWait);
    if (card) FillCard(card, *item, kChoiceCardTime);
    // A card that could not be made is stored as null all the same, so that itemsTemp, cardItems_
    // and choice keep matching indexes.
    itemsTemp.emplace_back(card);
    cardItems_.push_back(item);
  }
  // 7. The pick.
  LevelManager* levels = levelManager.Get();
  // The level manager stands on the next stage by now, so level 3 stage 3 is the window after
  // stage 2 of that level.
  const bool tutorialStage = levels && levels->currentLevel == kChooseTutorialLevel &&
                             levels->currentStage == kChooseTutorialStage;
  TutorialManager* tutorial = tutorialStage ? MainManager::Tutorial() : nullptr;
  if (tutorial) tutorial->StartTutorial(TutorType::ChooseReward);
  if (choice.empty()) EndWait(FinishWindowState::Choosing);  // nothing to pick: go on
  co_await WaitUntil([this] { return state_ != FinishWindowState::Choosing; });
  // Looked up again, since the wait for the pick can last any time and the manager may be gone.
  tutorial = tutorialStage ? MainManager::Tutorial() : nullptr;
  if (tutorial) tutorial->StopTutorial(TutorType::ChooseReward);

  // 8. Offers, then the pick is applied.
  Offers(reward, true);
  if (TextLabel* caption = chooseRewardText.Get()) {
    Ref<TextLabel> held(caption);
    Tweens::Fade(caption, 0.0f, kFadeTime).OnComplete([held] {
      if (TextLabel* c = held.Get()) c->gameObject()->SetActive(false);
    });
  }
  // After an empty choice nobody has set this for the present window; ApplyPick's range check then
  // ignores whatever it holds.
  const int picked = rewardChosen;
  // Comes after Offers, so the money offer was made on the stage's own sum, without that of a
  // picked money card.
  ApplyPick(picked);
  for (size_t i = 0; i < itemsTemp.size(); ++i) {
    GameObject* card = itemsTemp[i].Get();
    if (!card) continue;
    if (static_cast<int>(i) == picked) {
      // Moving the card changes the sibling indexes in the choice holder, which is why the loop
      // goes by the index in itemsTemp.
      card->transform()->SetParent(rewardHolder.Get(), true);
      // The picked card stays on show but must not take further presses.
      if (Image* target = card->GetComponent<Image>()) target->raycastTarget = false;
    } else if (CanvasGroup* group = card->GetComponent<CanvasGroup>()) {
      Ref<GameObject> held(card);
      Tweens::Fade(group, 0.0f, kCardFadeOut).OnComplete([held] {
        if (GameObject* c = held.Get()) c->SetActive(false);
      });
    } else {
      card->SetActive(false);
    }
  }
  if (TextLabel* caption = rewardText.Get()) {
    caption->gameObject()->SetActive(true);
    Tweens::Fade(caption, 1.0f, kFadeTime);
  }
  co_await WaitForSeconds(kStepWait);
}

Sequence RewardManager::FixedItemSteps(Reward reward) {
  InventoryManager* inventory = MainManager::Inventory();
  // 9. The items given, already in the inventory since the stage ended.
  for (const InventoryItemSO* item : ItemsNamed(reward.items)) {
    GameObject* card = MakeCard(itemTemplate, rewardHolder.Get());
    co_await WaitForSeconds(kCardWait);
    if (card) FillCard(card, *item, kGivenCardTime);
    itemsTemp.emplace_back(card);
    cardItems_.push_back(item);
  }
  // 10. The bonus item and its upgrade offer.
  const int handedOut = Settings::GetInt(kUnlockedItemKey, 0);
  // The stored number is the index of the next bonus item. With four adItems, a stored 2 hands out
  // adItems[2] and stores 3; at 4 the list is used up and the step is skipped.
  if (reward.bonusItemAD && handedOut >= 0 && handedOut < static_cast<int>(adItems.size())) {
    const InventoryItemSO* bonus = ItemNamed(adItems[static_cast<size_t>(handedOut)]);
    // Moved on even when the table lacks the item, so one unknown name does not block the items
    // behind it.
    Settings::SetInt(kUnlockedItemKey, handedOut + 1);
    if (bonus) {
      if (AdManager* ads = MainManager::Ads()) ads->TryShowItemOffer(*bonus);
      state_ = FinishWindowState::ItemOffer;
      inventory = MainManager::Inventory();
      if (inventory) {
        // Given before the player answers: the item is kept either way, and the advertisement
        // decides just its upgrade.
        inventory->AddItem(bonus, 1, false);
        inventory->SaveInventory();
      }
      SetActiveObject(noThanksADText.Get(), true);
      co_await WaitUntil([this] { return state_ != FinishWindowState::ItemOffer; });
      inventory = MainManager::Inventory();
      if (adOfferSuccess && inventory) {
        // The upgrade is a swap, one of the next level in and one of the bonus item out. An item
        // without a next level stays as it is.
        if (const InventoryItemSO* next = ItemNamed(bonus->nextLevelItem)) {
          inventory->AddItem(next, 1, false);
          inventory->AddItem(bonus, -1, false);
          inventory->SaveInventory();
        }
      }
    }
    co_await WaitForSeconds(kStepWait);
  }
  // 11. Offers.
  Offers(reward, !reward.bonusItemAD);
  co_await WaitForSeconds(kStepWait);
}

// Makes one offer at most. A shown upgrade offer ends the method; if it is not allowed or cannot
// be shown, the money offer gets its turn. FixedItemSteps passes false after a bonus item, which
// comes with an upgrade offer of its own.
void RewardManager::Offers(const Reward& reward, bool upgradeAllowed) {
  AdManager* ads = MainManager::Ads();
  if (!ads) return;
  if (reward.bonusUpgradeAD && upgradeAllowed && ads->TryShowUpgradeOffer(false)) return;
  if (reward.bonusMoneyAD) ads->TryShowMoneyOffer(currentMoneyReward);
}

// Either the reward's own list or, with remainingLockedItems, the weapons still locked followed by
// the extras that RewardRules picks from the procedural manager's items. The result can be empty;
// ChoiceSteps then goes on without a pick.
std::vector<const InventoryItemSO*> RewardManager::BuildChoice(const Reward& reward) const {
  if (!reward.remainingLockedItems) return ItemsNamed(reward.itemsForChoose);
  std::vector<const InventoryItemSO*> choice = GetLockedRewardsList();
  const ProceduralManager* procedural = MainManager::Procedural();
  if (!procedural) return choice;
  const std::vector<std::string> extras = RewardRules::LockedChoiceExtras(
      choice.size(), procedural->randomRewardItems, procedural->moneyRewardItem,
      [](int n) { return Random::Range(0, n); });
  for (const InventoryItemSO* item : ItemsNamed(extras)) choice.push_back(item);
  return choice;
}

std::vector<const InventoryItemSO*> RewardManager::GetLockedRewardsList() const {
  const InventoryManager* inventory = MainManager::Inventory();
  if (!inventory) return {};
  // What counts is that a weapon's key exists, not the value stored under it.
  return RewardRules::LockedRewards(inventory->itemsSO,
                                    [](const char* key) { return Settings::HasKey(key); });
}

// Makes an active but invisible card; FillCard fades it in after a short wait. Gives null when
// there is no template, parent or instance, so callers check before filling.
GameObject* RewardManager::MakeCard(const TemplateRef& source, Transform* parent) {
  const Template* t = source.Get();
  if (!t || !parent) return nullptr;
  GameObject* card = t->Instantiate(*gameObject()->GetScene(), parent);
  if (!card) return nullptr;
  lastCard_ = card;
  card->SetActive(true);
  // A fresh object's rectangle is only worked out by its first layout, and the holder's
  // layout measures its children before that: settle the card's size now.
  if (RectTransform* rect = card->GetComponent<RectTransform>())
    rect->SetSizeDelta(rect->SizeDelta());
  Vector3 p = card->transform()->LocalPosition();
  p.x = kCardStartX;
  card->transform()->SetLocalPosition(p);
  if (CanvasGroup* group = card->GetComponent<CanvasGroup>()) group->alpha = 0.0f;
  return card;
}

void RewardManager::FillCard(GameObject* card, const InventoryItemSO& item, float time) {
  if (!item.isMoney) {  // a money card keeps its template's coin
    Image* icon = ChildComponent<Image>(card, 2);
    // Without a sprite the icon keeps the template's picture.
    Texture2D* sprite = item.sprite.empty() ? nullptr : Sprites::Get(item.sprite);
    if (icon && sprite) icon->sprite = sprite;
  }
  if (CanvasGroup* group = card->GetComponent<CanvasGroup>()) Tweens::Fade(group, 1.0f, time);
  PopIn(card->transform(), time);
  if (TextLabel* caption = ChildComponent<TextLabel>(card, 3)) {
    caption->SetText(item.isMoney ? std::to_string(item.moneyCount) : item.itemName);
  }
}

void RewardManager::StartPulse(TextLabel* label) {
  Transform* t = label->transform();
  // WindowSteps and SwitchToContinue can both start the pulse on one label. Ending the old one and
  // going back to 1 keeps the swing between 1 and 1.2.
  Tweens::Kill(t);
  t->SetLocalScale(Vector3(1.0f));
  Tweens::Scale(t, kChoicePulseScale, kChoicePulseTime).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
}

// Banks the amount silently; the counter leaves it out until VisualUpdate runs at the close.
// credited_ is set even without a money manager, so the payment is not tried again. lastCredited_
// adds up over the window: 40 for the stage and a picked card of 25 make 65.
void RewardManager::Credit(int amount) {
  credited_ = true;
  lastCredited_ = SaturatingAdd(lastCredited_, amount);
  if (MoneyManager* money = MainManager::Find(&MainManager::moneyManager)) {
    money->Bank(amount);
  } else {
    Log::Warning("No money manager: the finish window's " + std::to_string(amount) +
                 " were not credited");
  }
}

// Gives the picked entry and closes the pending choice. An index out of range gives nothing, but
// the choice is still erased, so it does not come back at the next start.
void RewardManager::ApplyPick(int picked) {
  if (picked >= 0 && picked < static_cast<int>(choice_.size())) {
    const InventoryItemSO& item = *choice_[static_cast<size_t>(picked)];
    if (item.isMoney) {
      currentMoneyReward = SaturatingAdd(currentMoneyReward, item.moneyCount);
      Credit(item.moneyCount);
    } else if (InventoryManager* inventory = MainManager::Inventory()) {
      inventory->AddItem(&item, 1, true);
    }
    MarkUnlocked(item.itemName);
  }
  // The pick and the end of the pending choice go into one save.
  choice_.clear();
  // choice_ is empty by now, so this erases the stored choice.
  SavePendingChoice();
  SaveManager::SaveData();
}

void RewardManager::RewardPicked(int num) {
  // Written before the state changes, because ChoiceSteps reads it once the wait is over.
  rewardChosen = num;
  EndWait(FinishWindowState::Choosing);
}

// Ends just the wait it names. An answer that comes late, say when the window is already Ended,
// must not throw the state back to Dealing.
void RewardManager::EndWait(FinishWindowState waiting) {
  if (state_ == waiting) state_ = FinishWindowState::Dealing;
}

// The second test covers a close that was asked for early and still waits for the window to end,
// while state_ is not yet Closing.
bool RewardManager::Closing() const {
  return state_ == FinishWindowState::Closing || closeSequence_.IsRunning();
}

void RewardManager::SwitchToContinue() {
  SetActiveObject(noThanksText.Get(), false);
  if (TextLabel* tap = tapToContinueText.Get()) {
    tap->gameObject()->SetActive(true);
    StartPulse(tap);
  }
}

// The answer to the bonus item offer: true makes FixedItemSteps swap the item for its next level,
// false leaves it. The state check in EndWait makes a late answer harmless to the sequence.
void RewardManager::ItemADProceed(bool adClicked) {
  EndWait(FinishWindowState::ItemOffer);
  SetActiveObject(noThanksADText.Get(), false);
  adOfferSuccess = adClicked;
}

void RewardManager::ContinueAD() {
  EndWait(FinishWindowState::ItemOffer);
  adOfferSuccess = false;
  SetActiveObject(noThanksADText.Get(), false);
  if (AdManager* ads = MainManager::Ads()) ads->RewardedCancelItem();
}

void RewardManager::Continue() {
  // One close per window: a second tap during the fade (or a call before the window was shown)
  // would raise OnContinue twice.
  if (state_ == FinishWindowState::Idle || Closing()) return;
  // Presses are cut off at once, not when the fade ends.
  if (CanvasGroup* group = mainCanvasGroup.Get()) group->blocksRaycasts = false;
  closeSequence_ = StartSequence(ContinueSequence());
}

Sequence RewardManager::ContinueSequence() {
  // An offer taken early can show the continue control before the window has credited its
  // money; closing waits for that end so nothing the window owes is lost.
  if (state_ != FinishWindowState::Ended)
    co_await WaitUntil([this] { return state_ == FinishWindowState::Ended; });
  state_ = FinishWindowState::Closing;
  // 1.
  if (AdManager* ads = MainManager::Ads()) ads->DisableADs();
  Tweens::Fade(mainCanvasGroup.Get(), 0.0f, kCloseFade);
  co_await WaitForSeconds(kCloseFade);
  // 2.
  SetActiveObject(tint.Get(), false);
  if (AdManager* ads = MainManager::Ads()) ads->HideFinishAD();
  // 3.
  LevelManager* levels = levelManager.Get();
  TutorialManager* tutorial = MainManager::Tutorial();
  if (tutorial && !tutorial->TutorialCompleted() && levels &&
      levels->currentLevel == kBumperTutorialLevel) {
    // Again the stage to come: stage 1 is the window after level 1 was completed, stage 2 the one
    // after the first stage of level 2.
    if (levels->currentStage == 1) tutorial->StartTutorial(TutorType::InstallBumper);
    if (levels->currentStage == 2) tutorial->StartTutorial(TutorType::UpgradeItem);
  }
  InventoryManager* inventory = MainManager::Inventory();
  if (tutorial && !StoredPrefs::GetBool("MissileTutorCompleted") && inventory &&
      inventory->GetItemWithID(tutorial->LessonItem(TutorType::InstallMissile))) {
    tutorial->StartTutorial(TutorType::InstallMissile);
  }
  // 4.
  MainManager* main = MainManager::Instance();
  // Reveals in one count all that was banked silently, the stage's money and a picked money card
  // included.
  if (MoneyManager* money = main ? main->moneyManager.Get() : nullptr) money->VisualUpdate();
  if (!resumed_) {  // a resumed window came up over the garage, which is still there
    RestoreGarageScreen();
    if (CarController* car = main ? main->carController.Get() : nullptr) car->ResetCar();
  }
  ShowProgressBar();
  CleanUp();
  // The window is Idle again before OnContinue is raised, so listeners find it closed.
  SetShown(false);
  resumed_ = false;
  // 5.
  if (Settings::GetInt("CurrentLevelContinuous", 0) > kInterstitialAfterLevels) {
    // The limit itself does not count: a stored 3 brings no interstitial, a stored 4 can.
    if (AdManager* ads = MainManager::Ads()) ads->TryShowInterstitial();
  }
  // 6.
  EventManager::OnContinue.Raise();
}

// Puts the window's parts back to where WindowSteps expects them and destroys the cards. It leaves
// state_, credited_ and the main group alone, so its callers, the close and a second
// ShowFinishWindow, handle those themselves.
void RewardManager::CleanUp() {
  if (CanvasGroup* group = moneyGroup.Get()) {
    group->gameObject()->SetActive(false);
    group->alpha = 0.0f;
  }
  SetActiveObject(progressText.Get(), false);
  SetActiveObject(noThanksText.Get(), false);
  if (TextLabel* tap = tapToContinueText.Get()) {
    // The pulse loops without end, so it has to be killed before the scale is put back.
    Tweens::Kill(tap->transform());
    tap->transform()->SetLocalScale(Vector3(1.0f));
    tap->gameObject()->SetActive(false);
  }
  if (TextLabel* caption = rewardText.Get()) {
    Color c = caption->color;
    // WindowSteps fades this text up from its present alpha; left at 1 it would appear at once
    // next time.
    c.a = 0.0f;
    caption->color = c;
    caption->gameObject()->SetActive(false);
  }
  for (Ref<GameObject>& card : itemsTemp) {
    if (GameObject* c = card.Get()) gameObject()->GetScene()->Destroy(c);
  }
  // A window cut short while a card was being dealt leaves that card out of itemsTemp.
  if (GameObject* c = lastCard_.Get()) gameObject()->GetScene()->Destroy(c);
  lastCard_ = nullptr;
  itemsTemp.clear();
  cardItems_.clear();
}

// Compares the item's itemName, not the asset name that ItemNamed takes. Items outside the locked
// weapons match nothing and leave the store as it is.
void RewardManager::MarkUnlocked(std::string_view itemName) {
  for (const RewardRules::LockedWeapon& w : RewardRules::kLockedWeapons) {
    if (itemName == w.itemName) StoredPrefs::SetBool(w.key, true);
  }
}

// Changes the number on show; currentMoneyReward and the balance stay as they are.
void RewardManager::MultiplyRewardMoney(int newMoney) {
  ShowMoney(newMoney);
}

void RewardManager::ShowMoney(int amount) {
  shownMoney_ = amount;
  if (TextLabel* label = rewardMoneyText.Get()) label->SetText(std::to_string(amount));
}

namespace {
ProgressBar* Bar() {
  UIManager* ui = MainManager::Screens();
  return ui ? ui->progressBar.Get() : nullptr;
}
}  // namespace

void RewardManager::CheckProgressMark() {
  if (ProgressBar* bar = Bar()) bar->CheckMark();
}

void RewardManager::RestoreGarageScreen() {
  if (UIManager* ui = MainManager::Screens()) ui->RestartLevelUI();
}

void RewardManager::ShowProgressBar() {
  if (ProgressBar* bar = Bar()) bar->ShowBar();
}

// The state enters and leaves Idle here, together with the notice to the UI manager, so the two
// agree on whether a window is up.
void RewardManager::SetShown(bool shown) {
  state_ = shown ? FinishWindowState::Dealing : FinishWindowState::Idle;
  if (UIManager* ui = MainManager::Screens()) ui->SetFinishShown(shown);
}

// noThanksADText is left out on purpose: it answers the item offer and does not close the window.
GameObject* RewardManager::ContinueControl() const {
  for (const Ref<TextLabel>& control : {tapToContinueText, noThanksText}) {
    if (TextLabel* l = control.Get(); l && l->gameObject()->ActiveInHierarchy())
      return l->gameObject();
  }
  return nullptr;
}

nlohmann::json RewardManager::Dump() const {
  if (state_ == FinishWindowState::Idle) return nullptr;
  nlohmann::json cards = nlohmann::json::array();
  nlohmann::json rects = nlohmann::json::array();  // window pixels: left, bottom, right, top
  // The two lists are filled in step, and cards that are hidden or gone are skipped, so after a
  // pick the unpicked cards drop out once they have faded.
  for (size_t i = 0; i < itemsTemp.size() && i < cardItems_.size(); ++i) {
    const GameObject* card = itemsTemp[i].Get();
    if (!card || !card->ActiveInHierarchy() || !cardItems_[i]) continue;
    cards.push_back(cardItems_[i]->itemName);
    if (const RectTransform* rect = card->GetComponent<RectTransform>()) {
      Vector2 corners[4];
      rect->GetWorldCorners(corners);
      // Corners 0 and 2 lie opposite each other, bottom left and top right, so these two describe
      // the whole rectangle.
      rects.push_back({corners[0].x, corners[0].y, corners[2].x, corners[2].y});
    }
  }
  const TextLabel* headline = progressText.Get();
  const bool headlineShown = headline && headline->gameObject()->ActiveInHierarchy();
  return {{"headline", headlineShown ? headline->Text() : std::string()},
          {"money", shownMoney_},
          {"cards", cards},
          {"cardRects", rects},
          {"choosing", IsChoosing()},
          {"canContinue", IsWaitingForContinue() && ContinueControl() != nullptr}};
}

}  // namespace scrap
