/*
 * Schedules interstitials, makes upgrade, money, item and crate offers, and pays out rewarded
 * advertisements. A rewarded request stores what is owed in a pending field, subscribes one
 * success handler and then asks the SDK to show; the handler unsubscribes itself and pays from
 * that field. Interstitials are gated by a cooldown timer and, on one path, by a skip flag that a
 * pay-out raises and the next level start lowers. Level start, restart and continue events drive
 * the rest, and they are bound in Awake and unbound in OnDestroy. The first instance in a scene
 * does this work; later ones stay idle.
 */
#include "game/ads/AdManager.h"

#include <nlohmann/json.hpp>

#include "game/ads/AnalyticsManager.h"
#include "game/ads/RewardedItemAD.h"
#include "game/ads/RewardedMoneyAD.h"
#include "game/ads/RewardedUpgradeAD.h"
#include "game/ads/UpgradeOfferRules.h"
#include "game/core/EventManager.h"
#include "game/core/LevelManager.h"
#include "game/core/MainManager.h"
#include "game/core/Saturating.h"
#include "game/core/SaveManager.h"
#include "game/garage/InventoryItemSO.h"
#include "game/garage/InventoryManager.h"
#include "game/garage/Module.h"
#include "game/garage/ModuleSorter.h"
#include "game/garage/Slot.h"
#include "game/garage/UpgradeUtilities.h"
#include "game/ui/CrateBonus.h"
#include "game/ui/MoneyManager.h"
#include "game/ui/RewardManager.h"
#include "game/ui/UIManager.h"
#include "platform/PublisherSdk.h"
#include "platform/UI.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(AdManager);

// Added to the level's check point position to place a dropped crate.
const Vector3 AdManager::kCrateOffset{1.67f, -2.39f, 0.12f};

namespace {
constexpr float kUpgradeStep = 0.1f;  // before the first upgrade and after each

// Reads the saved level counter, 0 when nothing is stored yet. The restart interstitial and the
// crate both compare it with kRestartAndCrateAfter.
int LevelContinuous() {
  return Settings::GetInt(AnalyticsManager::kLevelKey, 0);
}

// Looks at this group alone, not at its parents. A missing group counts as not tappable.
bool Tappable(const CanvasGroup* group) {
  return group && group->blocksRaycasts && group->alpha > 0.0f;
}
}  // namespace

// These strings are the placement names handed to the SDK for shows and offer reports, so changing
// one changes what is reported. The switch has no default, which lets a compiler warn about an
// enumerator without a name; a value outside the enum still ends as "other".
const char* AdManager::RewardName(AdRewardType type) {
  switch (type) {
    case AdRewardType::revive:
      return "revive";
    case AdRewardType::multiply:
      return "multiply";
    case AdRewardType::skin:
      return "skin";
    case AdRewardType::skin_1:
      return "skin_1";
    case AdRewardType::skin_2:
      return "skin_2";
    case AdRewardType::skin_3:
      return "skin_3";
    case AdRewardType::coins_1:
      return "coins_1";
    case AdRewardType::coins_2:
      return "coins_2";
    case AdRewardType::coins_3:
      return "coins_3";
    case AdRewardType::bonus_level:
      return "bonus_level";
    case AdRewardType::upgrade_attack:
      return "upgrade_attack";
    case AdRewardType::upgrade_def:
      return "upgrade_def";
    case AdRewardType::upgrade_speed:
      return "upgrade_speed";
    case AdRewardType::upgrade_spawn:
      return "upgrade_spawn";
    case AdRewardType::upgrade_hp:
      return "upgrade_hp";
    case AdRewardType::upgrade_income:
      return "upgrade_income";
    case AdRewardType::other:
      return "other";
    case AdRewardType::win_screen_coinsx2:
      return "win_screen_coinsx2";
    case AdRewardType::lab_upgrade:
      return "lab_upgrade";
    case AdRewardType::win_screen_getSkin:
      return "win_screen_getSkin";
    case AdRewardType::daily_claimx3:
      return "daily_claimx3";
    case AdRewardType::daily_restore:
      return "daily_restore";
    case AdRewardType::daily:
      return "daily";
    case AdRewardType::milestone:
      return "milestone";
    case AdRewardType::item:
      return "item";
  }
  return "other";
}

void AdManager::Load(ContentReader& r) {
  r.Require("_levelEndUpgradeAD", _levelEndUpgradeAD);
  r.Require("_lobbyUpgradeAD", _lobbyUpgradeAD);
  r.Require("_moneyAD", _moneyAD);
  r.Require("_itemAD", _itemAD);
  r.Require("_chestBonus", _chestBonus);
  r.Read("upgradableItemsNames", upgradableItemsNames);
}

void AdManager::Awake() {
  Scene* scene = gameObject()->GetScene();
  if (scene->SingletonOf<AdManager>()) {
    // The first one schedules and pays; a second would drop crates and show advertisements twice.
    Log::Warning("A second AdManager (" + gameObject()->Name() + ") stays idle");
    return;
  }
  scene->SetSingleton(this);
  // OnDestroy undoes the subscriptions only when this is set, so destroying an idle second
  // instance leaves the first one's state alone.
  registered_ = true;
  if (MainManager* main = MainManager::Instance()) main->adManager = this;

  PublisherSdk& sdk = PublisherSdk::Get();
  sdk.ShowBanner();
  hiddenHandler_ = sdk.SubscribeInterstitialHidden([] { Log::Info("AD HIDDEN"); });
  // Every binding made here has a matching removal in OnDestroy; add or remove them in pairs.
  EventManager::OnLevelStart += GameAction::Bind(this, &AdManager::ResumeInterstitial);
  EventManager::OnLevelStart += GameAction::Bind(this, &AdManager::HideRewardedLobby);
  EventManager::OnRestart += GameAction::Bind(this, &AdManager::TryShowInterstitialOnRestart);
  EventManager::OnRestart += GameAction::Bind(this, &AdManager::TryDropChestOffer);
  EventManager::OnContinue += GameAction::Bind(this, &AdManager::TryDropChestOffer);
  // The cooldown runs from the start, so no interstitial is shown until the first full wait is
  // over.
  InterstitialCooldown();

  // The hook holds a Ref instead of a bare pointer, so a dump taken after the object is gone
  // yields null JSON.
  Ref<AdManager> self(this);
  dumpHook_ = ScriptHooks::AddDump(
      "ads", [self]() -> nlohmann::json { return self ? self->Dump() : nlohmann::json(); });
}

// Clearing registered_ first makes a repeated call do nothing.
void AdManager::OnDestroy() {
  if (!registered_) return;
  registered_ = false;
  ReleaseAll();
  PublisherSdk::Get().UnsubscribeInterstitialHidden(hiddenHandler_);
  EventManager::OnLevelStart -= GameAction::Bind(this, &AdManager::ResumeInterstitial);
  EventManager::OnLevelStart -= GameAction::Bind(this, &AdManager::HideRewardedLobby);
  EventManager::OnRestart -= GameAction::Bind(this, &AdManager::TryShowInterstitialOnRestart);
  EventManager::OnRestart -= GameAction::Bind(this, &AdManager::TryDropChestOffer);
  EventManager::OnContinue -= GameAction::Bind(this, &AdManager::TryDropChestOffer);
  // DoUpgrade is bound only between a paid finish-window advertisement and the upgrade that
  // follows it, so its removal depends on the flag.
  if (upgradeOnContinue_) EventManager::OnContinue -= GameAction::Bind(this, &AdManager::DoUpgrade);
  upgradeOnContinue_ = false;
  ScriptHooks::Remove(dumpHook_);
  dumpHook_ = 0;
  Scene* scene = gameObject()->GetScene();
  // Both back references are cleared only while they still point here, so another manager that
  // took the place is kept.
  if (scene->SingletonOf<AdManager>() == this) scene->SetSingleton<AdManager>(nullptr);
  MainManager* main = MainManager::Instance();
  if (main && main->adManager == this) main->adManager = nullptr;
}

// --- rewarded requests and their handlers ---

void AdManager::Await(Handler which, void (AdManager::*handler)()) {
  // Frees the slot before filling it: overwriting a live id would leave the old subscription with
  // no way to remove it, and it would pay as well.
  Release(which);
  Ref<AdManager> self(this);
  handlers_[which] =
      PublisherSdk::Get().SubscribeRewardReceived([self, handler](const RewardInfo&) {
        if (AdManager* m = self.Get()) (m->*handler)();
      });
}

void AdManager::Release(Handler which) {
  // An id of 0 marks a free slot, so releasing twice is harmless. The success handlers call this
  // first, which means the unsubscribe happens inside the SDK's own reward callback.
  if (handlers_[which] == 0) return;
  PublisherSdk::Get().UnsubscribeRewardReceived(handlers_[which]);
  handlers_[which] = 0;
}

void AdManager::ReleaseAll() {
  for (int h = 0; h < kHandlerCount; ++h) Release(static_cast<Handler>(h));
}

// Asks for the show and does nothing with its outcome; payment comes solely through the handler
// subscribed by Await. Callers must therefore set the pending fields and subscribe before calling
// this.
void AdManager::Request(AdRewardType type) {
  PublisherSdk::Get().ShowRewarded(RewardName(type));
}

void AdManager::ShowRewarded(AdRewardType rewardType, const std::vector<Ref<Module>>& modules,
                             bool lobby) {
  // One advertisement at a time: a handler still waiting belongs to one closed without paying,
  // and must not pay along with this one.
  ReleaseAll();
  moduleUpgradePending = modules;
  isInLobby = lobby;
  // Subscribed before the show: an SDK may pay inside the call.
  Await(kUpgrade, &AdManager::RewardedSuccessUpgrade);
  Request(rewardType);
}

void AdManager::ShowRewarded(AdRewardType rewardType, int money) {
  ReleaseAll();
  moneyRewardPending = money;
  Await(kMoney, &AdManager::RewardedSuccessMoney);
  Request(rewardType);
  // The window moves on to its continue state as soon as the show was requested, whether or not
  // the reward arrives.
  if (RewardManager* window = MainManager::FinishWindow()) window->SwitchToContinue();
}

void AdManager::ShowRewarded(AdRewardType rewardType, const InventoryItemSO* itemSO, bool lobby) {
  ReleaseAll();
  // Restarts the interstitial wait, so a full cooldown passes after this request before an
  // interstitial can follow.
  InterstitialCooldown();
  itemPending = itemSO;
  isInLobby = lobby;
  Await(kItem, &AdManager::RewardedSuccessItem);
  Request(rewardType);
}

void AdManager::ShowRewardedCrate(AdRewardType rewardType, int reward) {
  ReleaseAll();
  InterstitialCooldown();
  // The finish-window money offer uses the same pending field. ReleaseAll above keeps the two
  // apart, since only one of their handlers can be waiting.
  moneyRewardPending = reward;
  Await(kCrate, &AdManager::RewardedCrateSuccessMoney);
  Request(rewardType);
}

// Marks the pay-out so TryShowInterstitial holds back, then upgrades at once in the garage or
// waits for the continue event at the finish window.
void AdManager::RewardedSuccessUpgrade() {
  Release(kUpgrade);
  _interstitialSkip = true;
  // A clear started by an earlier level start may still be waiting for its end of frame; left
  // running, it would wipe the flag just set.
  if (skipClear_) StopSequence(skipClear_);
  if (moduleUpgradePending.empty()) return;
  if (isInLobby) {
    StartSequence(DoUpgradeSequence());
    return;
  }
  // From the finish window: the upgrade lands when the player leaves it.
  if (RewardManager* window = MainManager::FinishWindow()) window->SwitchToContinue();
  // Binds once even if a second advertisement pays before the player continues; two bindings would
  // start the upgrade sequence twice.
  if (!upgradeOnContinue_)
    EventManager::OnContinue += GameAction::Bind(this, &AdManager::DoUpgrade);
  upgradeOnContinue_ = true;
}

void AdManager::DoUpgrade() {
  StartSequence(DoUpgradeSequence());
}

// Upgrades the pending modules one by one with a pause before each. Three modules are upgraded
// after about 0.1, 0.2 and 0.3 seconds, and the sequence ends at about 0.4.
Sequence AdManager::DoUpgradeSequence() {
  co_await WaitForSeconds(kUpgradeStep);
  // The continue event comes back on later levels, so the one-time binding is removed as soon as
  // its upgrade begins.
  if (upgradeOnContinue_) EventManager::OnContinue -= GameAction::Bind(this, &AdManager::DoUpgrade);
  upgradeOnContinue_ = false;
  // Taken now, so a request made while this runs keeps its own modules.
  const std::vector<Ref<Module>> modules = std::move(moduleUpgradePending);
  // A moved-from vector is valid but its content is unspecified; clearing it makes the empty test
  // in RewardedSuccessUpgrade reliable.
  moduleUpgradePending.clear();
  for (const Ref<Module>& ref : modules) {
    // Each reference is resolved again after the wait, because a module can be destroyed in
    // between; such a module is skipped.
    if (Module* module = ref.Get()) UpgradeUtilities::Upgrade(*module, ChangeCondition::ad_watch);
    co_await WaitForSeconds(kUpgradeStep);
  }
}

// Pays the pending extra along one of two routes: into the saved balance while the finish window
// is shown, otherwise directly to the current amount.
void AdManager::RewardedSuccessMoney() {
  Release(kMoney);
  _interstitialSkip = true;
  if (skipClear_) StopSequence(skipClear_);
  if (moneyRewardPending == 0) return;
  const int extra = moneyRewardPending;
  // Zeroed before paying, so another call without a new request returns at the zero test above.
  moneyRewardPending = 0;
  RewardManager* window = MainManager::FinishWindow();
  MoneyManager* money = MainManager::Find(&MainManager::moneyManager);
  // The window gets the new total, not the extra: with 200 on show and 400 pending it is passed
  // 600. The saturating sum stops at the limit of int instead of overflowing.
  if (window) window->MultiplyRewardMoney(SaturatingAdd(extra, window->currentMoneyReward));
  if (!money) return;
  if (window && window->IsShown()) {
    // Paid into the saved balance now, so a game that ends before the player continues keeps
    // what the advertisement earned; the counter reveals it with the window's money.
    money->Bank(extra);
    SaveManager::SaveData();
  } else {
    money->ChangeCurrentAmount(extra, 0.0f, false);
  }
}

// In the garage, trades one of the pending item for one of its next level; at the finish window,
// tells the window to go ahead with its item.
void AdManager::RewardedSuccessItem() {
  Release(kItem);
  if (isInLobby) {
    InventoryManager* inventory = MainManager::Find(&MainManager::inventoryManager);
    const InventoryItemSO* item = itemPending;
    const InventoryItemSO* next =
        inventory && item ? inventory->GetItemSO(inventory->itemsSO.IdOfName(item->nextLevelItem))
                          : nullptr;
    // next is null when the inventory, the pending item or its next level in the item table is
    // missing. Then nothing is taken from the player.
    if (next) {
      // Both counts change before SaveInventory is called, so that save holds the finished trade
      // and not half of it.
      inventory->AddItem(next, 1, true);
      inventory->AddItem(item, -1, false);
      inventory->SaveInventory();
    } else if (item) {
      Log::Warning("Rewarded item " + item->name + " has no next level in the item table");
    }
  } else if (RewardManager* window = MainManager::FinishWindow()) {
    window->ItemADProceed(true);
  }
  _interstitialSkip = true;
  if (skipClear_) StopSequence(skipClear_);
}

// Pays a crate straight to the current amount, with no finish window involved. The pending sum is
// cleared even when there is no MoneyManager to receive it.
void AdManager::RewardedCrateSuccessMoney() {
  Release(kCrate);
  _interstitialSkip = true;
  if (skipClear_) StopSequence(skipClear_);
  if (MoneyManager* money = MainManager::Find(&MainManager::moneyManager))
    money->ChangeCurrentAmount(moneyRewardPending, 0.0f, false);
  moneyRewardPending = 0;
}

// Drops the waiting item handler before hiding the offer, so a reward that arrives after the
// cancel gives no item.
void AdManager::RewardedCancelItem() {
  Release(kItem);
  SetActiveObject(_itemAD.Get(), false);
}

// --- interstitials ---

void AdManager::InterstitialCooldown() {
  // One timer at a time: an older one left running would set the ready flag before the new wait is
  // over.
  if (restartTimerRoutine) StopSequence(restartTimerRoutine);
  restartTimerRoutine = StartSequence(RestartADTimer());
}

// The ready flag is false from the start of the wait to its end. A timer stopped halfway leaves it
// false, which is why InterstitialCooldown starts a new one right after stopping the old.
Sequence AdManager::RestartADTimer() {
  _interstitialOnRestartReady = false;
  co_await WaitForSecondsRealtime(kInterstitialCooldown);
  _interstitialOnRestartReady = true;
}

void AdManager::TryShowInterstitial() {
  // Two separate gates: the skip flag covers the stretch from a rewarded pay-out to the end of the
  // frame of the next level start, the ready flag the time since the cooldown last began.
  if (_interstitialSkip || !_interstitialOnRestartReady) return;
  InterstitialCooldown();
  PublisherSdk::Get().ShowInterstitial();
}

void AdManager::TryShowInterstitialOnRestart() {
  // The level must be strictly above the threshold, so a restart on the threshold level itself
  // shows nothing. This path does not consult the skip flag.
  if (!_interstitialOnRestartReady || LevelContinuous() <= kRestartAndCrateAfter) return;
  InterstitialCooldown();
  PublisherSdk::Get().ShowInterstitial();
}

void AdManager::ResumeInterstitial() {
  // The level start itself still counts as "right after" the pay-out: the garage's handlers of
  // this same event may ask for an interstitial after this one ran.
  if (!_interstitialSkip || skipClear_) return;
  skipClear_ = StartSequence(ClearSkipAtEndOfFrame());
}

// A pay-out that arrives before the end of the frame stops this sequence, and the flag then stays
// set until a later level start.
Sequence AdManager::ClearSkipAtEndOfFrame() {
  co_await EndOfFrame();
  _interstitialSkip = false;
}

// --- offers ---

AdRewardType AdManager::GetModuleRewardType(const Module& module) {
  // Body modules map to the hp reward, the one pair whose names do not match. Classes without a
  // case are reported as "other".
  switch (module.classType) {
    case ClassType::Attack:
      return AdRewardType::upgrade_attack;
    case ClassType::Defense:
      return AdRewardType::upgrade_def;
    case ClassType::Speed:
      return AdRewardType::upgrade_speed;
    case ClassType::Body:
      return AdRewardType::upgrade_hp;
    default:
      return AdRewardType::other;
  }
}

// Collects the modules placed in the garage, describes each as a candidate and lets
// UpgradeOfferRules choose. Empty when the sorter or the inventory is missing, or when nothing is
// picked.
std::vector<Ref<Module>> AdManager::GetUpgradableModule(std::optional<std::string> chosenItemName) {
  std::vector<Module*> modules;
  const UIManager* ui = MainManager::Find(&MainManager::uiManager);
  const ModuleSorter* sorter = ui ? ui->moduleSorter.Get() : nullptr;
  const InventoryManager* inventory = MainManager::Find(&MainManager::inventoryManager);
  if (!sorter || !inventory) return {};
  // The modules placed in the garage: both drawing layers, wheels first (a module in the hand
  // sits directly under the sorter and is not offered).
  for (const Ref<Transform>& layer : {sorter->middleParent, sorter->frontParent}) {
    if (const Transform* t = layer.Get()) t->gameObject()->GetComponentsInChildren(modules, true);
  }
  std::vector<UpgradeOfferRules::Candidate> candidates;
  candidates.reserve(modules.size());
  for (const Module* module : modules) {
    UpgradeOfferRules::Candidate c;
    c.itemId = module->itemID();
    if (const InventoryItemSO* item = inventory->GetItemSO(c.itemId)) {
      c.family = item->Family();
      // Only a next level the item table holds can be upgraded to.
      if (!item->nextLevelItem.empty() && inventory->itemsSO.IdOfName(item->nextLevelItem) > 0)
        c.nextFamily = UpgradeOfferRules::Family(item->nextLevelItem);
    }
    // Pushed even for a module without a known item, because the picked indices are used on
    // modules as well: entry i of both lists must describe the same module.
    candidates.push_back(std::move(c));
  }
  // The random source is passed in as a function, so the rules do not depend on the engine's
  // Random.
  const std::vector<size_t> picked =
      UpgradeOfferRules::Pick(candidates, upgradableItemsNames, chosenItemName,
                              [](int min, int max) { return Random::Range(min, max); });
  std::vector<Ref<Module>> out;
  out.reserve(picked.size());
  for (size_t i : picked) out.emplace_back(modules[i]);
  return out;
}

// Returns true only when a widget was really shown; no upgradable module or no widget gives false.
bool AdManager::TryShowUpgradeOffer(bool isLobbyAD) {
  const std::vector<Ref<Module>> modules = GetUpgradableModule(std::nullopt);
  if (modules.empty() || !modules.front()) return false;
  // The first picked module names the reward for the whole offer, even when several are upgraded
  // together.
  PublisherSdk::Get().ReportOffer(RewardName(GetModuleRewardType(*modules.front().Get())));
  RewardedUpgradeAD* widget = (isLobbyAD ? _lobbyUpgradeAD : _levelEndUpgradeAD).Get();
  if (!widget) return false;
  // Active first, so the garage widget listens to module changes and its breath is not
  // stopped by an activation after it.
  widget->gameObject()->SetActive(true);
  widget->Show(modules);
  return true;
}

void AdManager::TryShowMoneyOffer(int count) {
  // Reported before the widget is looked up, so the offer is counted even when there is no widget
  // to show it.
  PublisherSdk::Get().ReportOffer(RewardName(AdRewardType::multiply));
  RewardedMoneyAD* widget = _moneyAD.Get();
  if (!widget) return;
  widget->gameObject()->SetActive(true);
  widget->Show(count);
}

void AdManager::TryShowItemOffer(const InventoryItemSO& item) {
  PublisherSdk::Get().ReportOffer(RewardName(AdRewardType::item));
  RewardedItemAD* widget = _itemAD.Get();
  if (!widget) return;
  widget->gameObject()->SetActive(true);
  widget->Show(item);
}

void AdManager::TryDropChestOffer() {
  // A drop still waiting out its delay blocks another, so restart and continue in quick succession
  // start one sequence.
  if (LevelContinuous() <= kRestartAndCrateAfter || chestDrop_) return;
  chestDrop_ = StartSequence(DropChest());
}

// Conditions are checked after the delay, not when the drop is scheduled, since the advertisement,
// the crate and the level can change meanwhile.
Sequence AdManager::DropChest() {
  co_await WaitForSeconds(kCrateDelay);
  PublisherSdk::Get().ReportOffer(RewardName(AdRewardType::coins_1));
  // One crate at a time: a second restart in the garage does not stack another on it.
  if (!PublisherSdk::Get().IsRewardedReady() || crate_) co_return;
  const LevelManager* levels = MainManager::Find(&MainManager::levelManager);
  const Transform* checkPoint = levels ? levels->checkPoint.Get() : nullptr;
  const Template* crate = _chestBonus.Get();
  if (!checkPoint || !crate) co_return;
  // crate_ keeps track of the dropped crate; while it still refers to one, later drops end early.
  crate_ = crate->Instantiate(*gameObject()->GetScene(), checkPoint->Position() + kCrateOffset,
                              Quaternion(1, 0, 0, 0));
}

// Bound to the level start, so an unused garage offer does not stay up during the stage.
void AdManager::HideRewardedLobby() {
  SetActiveObject(_lobbyUpgradeAD.Get(), false);
}

// Turns off input on the two finish-window offers but leaves them visible; HideFinishAD is what
// takes them away. The garage and item offers are not touched.
void AdManager::DisableADs() {
  if (RewardedUpgradeAD* w = _levelEndUpgradeAD.Get()) w->DisableInput();
  if (RewardedMoneyAD* w = _moneyAD.Get()) w->DisableInput();
}

void AdManager::HideFinishAD() {
  SetActiveObject(_levelEndUpgradeAD.Get(), false);
  SetActiveObject(_moneyAD.Get(), false);
}

// --- the state dump ---

nlohmann::json AdManager::Dump() const {
  // Indexed by the number behind the SDK's Showing() value, so the order must follow that enum; a
  // number out of range is written as "none".
  static constexpr const char* kShowing[] = {"none", "banner", "interstitial", "rewarded"};
  nlohmann::json offers = nlohmann::json::array();
  for (const Ref<RewardedUpgradeAD>& ref : {_lobbyUpgradeAD, _levelEndUpgradeAD}) {
    const RewardedUpgradeAD* w = ref.Get();
    // Offers that are missing or inactive are left out, so an empty list means nothing is on offer
    // at the moment.
    if (!w || !w->gameObject()->ActiveInHierarchy()) continue;
    const Module* first = w->upgradeModules.empty() ? nullptr : w->upgradeModules.front().Get();
    const InventoryManager* inventory = MainManager::Find(&MainManager::inventoryManager);
    const InventoryItemSO* item =
        first && inventory ? inventory->GetItemSO(first->itemID()) : nullptr;
    // Both upgrade widgets share a type and are told apart by their lobby flag. Without a canvas
    // group, alpha is written as 1 although tappable is false.
    offers.push_back({{"widget", w->lobby ? "garageUpgrade" : "finishUpgrade"},
                      {"tappable", Tappable(w->canvasGroup.Get())},
                      {"alpha", w->canvasGroup ? w->canvasGroup->alpha : 1.0f},
                      {"item", item ? item->name : std::string()},
                      {"modules", w->upgradeModules.size()},
                      {"level", w->itemLevelText ? w->itemLevelText->Text() : std::string()}});
  }
  if (const RewardedMoneyAD* w = _moneyAD.Get(); w && w->gameObject()->ActiveInHierarchy()) {
    offers.push_back({{"widget", "money"},
                      {"tappable", Tappable(w->canvasGroup.Get())},
                      {"alpha", w->canvasGroup ? w->canvasGroup->alpha : 1.0f},
                      {"count", w->count},
                      {"pending", w->rewardPending},
                      {"shown", w->moneyCountText ? w->moneyCountText->Text() : std::string()},
                      {"spinning", w->Spinning()}});
  }
  if (const RewardedItemAD* w = _itemAD.Get(); w && w->gameObject()->ActiveInHierarchy()) {
    offers.push_back({{"widget", "item"},
                      {"tappable", Tappable(w->canvasGroup.Get())},
                      {"alpha", w->canvasGroup ? w->canvasGroup->alpha : 1.0f},
                      {"item", w->item ? w->item->name : std::string()}});
  }
  if (const GameObject* crate = crate_.Get()) {
    // Searches inactive children too; a crate without a CrateBonus is still listed, with a reward
    // of 0.
    const CrateBonus* bonus = crate->GetComponentInChildren<CrateBonus>(true);
    offers.push_back({{"widget", "crate"}, {"reward", bonus ? bonus->reward : 0}});
  }
  const int showing = static_cast<int>(PublisherSdk::Get().Showing());
  return {{"showing", kShowing[showing >= 0 && showing < 4 ? showing : 0]},
          {"interstitialReady", _interstitialOnRestartReady},
          {"skip", _interstitialSkip},
          {"offers", offers}};
}

}  // namespace scrap
