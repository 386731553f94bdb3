/*
 * Moves the scene's canvases and side panels between the garage, play and end-of-attempt layouts
 * when level events arrive. Awake registers with MainManager, subscribes and starts a timed
 * sequence that fades the garage in; after that the event handlers set screen_ and start tweens.
 * Panels slide by relative distances, so startShown_, upgradesShown and infoShown_ record which
 * side each is heading for and keep a repeated show or hide from pushing it further. Play canvases
 * arrive through a delayed sequence that the handlers stop, so it cannot reveal play controls on a
 * later screen.
 */
#include "game/ui/UIManager.h"

#include "game/ads/AdManager.h"
#include "game/core/EventManager.h"
#include "game/core/LevelManager.h"
#include "game/core/MainManager.h"
#include "game/core/StoredPrefs.h"
#include "game/garage/ModuleSorter.h"
#include "game/tutorial/TutorialManager.h"
#include "game/ui/ButtonCustom.h"
#include "game/ui/ProgressBar.h"
#include "platform/Tween.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(UIManager);

namespace {
constexpr float kSlideTime = 0.5f;
// Slide distances are offsets from where the content places a panel, which is its hidden position,
// as the shown flags start false. Show and hide must use the same distance with opposite signs, or
// the panel drifts a little on each round trip. The start button comes in towards negative x, the
// other two towards positive x.
constexpr float kStartSlide = 256.0f;
constexpr float kUpgradeSlide = 256.0f;
constexpr float kInfoSlide = 300.0f;
constexpr float kFirstFadeDelay = 1.0f;    // the saved state loads meanwhile
constexpr float kStartButtonDelay = 1.0f;  // after the garage has faded in
constexpr float kPlayCanvasDelay = 0.5f;
constexpr float kDeathFadeTime = 0.5f;
constexpr int kUpgradeOfferFrom = 4;  // "CurrentLevelContinuous" above 3
constexpr int kInterstitialFrom = 8;  // above 7

// Sets the alpha at once and leaves a running fade alone; callers that must also stop a fade use
// FadeGroup or Tweens::Kill.
void SetAlpha(CanvasGroup* group, float alpha) {
  if (group) group->alpha = alpha;
}

void SetActive(Transform* t, bool active) {
  if (t) t->gameObject()->SetActive(active);
}

// Fades a group; a fade already running on it is dropped so its end step cannot undo this one
// (a restart right after the start must not deactivate the garage it brings back).
Tween FadeGroup(CanvasGroup* group, float alpha, float time) {
  if (!group) return Tween();
  Tweens::Kill(group, false);
  return Tweens::Fade(group, alpha, time);
}

// Counterpart of FadeOutAndDeactivate: FadeGroup drops a fade-out still running together with its
// deactivating end step, so the object stays active.
void FadeInActive(CanvasGroup* group, float time) {
  if (!group) return;
  group->gameObject()->SetActive(true);
  FadeGroup(group, 1.0f, time);
}

void FadeOutAndDeactivate(CanvasGroup* group, float time) {
  if (!group) return;
  // The end step runs later, when the object may already be destroyed, so it keeps a Ref and
  // checks it instead of holding the raw pointer.
  Ref<GameObject> go(group->gameObject());
  FadeGroup(group, 0.0f, time).OnComplete([go] {
    if (GameObject* g = go.Get()) g->SetActive(false);
  });
}

// Slides by d along local x. A slide still running is settled first, so two slides never fight
// over one panel and every slide starts from a rest position.
Tween Slide(Transform* t, float d) {
  if (!t) return Tween();
  // Example: a button at x 0 slides by -256 and is hidden again at -128. Settling puts it at -256
  // first, so +256 returns it to 0; starting from -128 it would stop at 128.
  if (Tweens::IsTweening(t)) Tweens::Kill(t, true);
  return Tweens::LocalMoveX(t, t->LocalPosition().x + d, kSlideTime);
}

// The control sits on child 0, not on the sliding object itself. A button without children is left
// as it is.
void EnableControl(Transform* button, bool enabled) {
  if (!button || button->ChildCount() == 0) return;
  GameObject* control = button->GetChild(0)->gameObject();
  for (const auto& c : control->Components()) {
    if (auto* b = dynamic_cast<ButtonCustom*>(c.get())) b->SetEnabled(enabled);
  }
}
}  // namespace

const char* ScreenStateName(ScreenState state) {
  switch (state) {
    case ScreenState::Garage:
      return "garage";
    case ScreenState::Play:
      return "play";
    case ScreenState::Ended:
      return "ended";
    case ScreenState::Finish:
      return "finish";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so compilers can
  // warn when a new state lacks a name.
  return "garage";
}

// The strings are keys in the content and need not follow a renamed member; changing one means
// changing the content too.
void UIManager::Load(ContentReader& r) {
  r.Require("abilityCanvas", abilityCanvas);
  r.Require("moduleCanvas", moduleCanvas);
  r.Require("inventoryCanvas", inventoryCanvas);
  r.Require("slotsCanvas", slotsCanvas);
  r.Require("staticCanvas", staticCanvas);
  r.Require("moneyCanvas", moneyCanvas);
  r.Require("menuCanvas", menuCanvas);
  r.Require("moduleSorter", moduleSorter);
  r.Read("upgradeManager", upgradeManager);
  r.Require("start", start);
  r.Require("upgrade", upgrade);
  r.Require("restartTop", restartTop);
  r.Require("restartBig", restartBig);
  r.Require("infoPad", infoPad);
  r.Require("enginePowerText", enginePowerText);
  r.Require("weightText", weightText);
  r.Read("fadeTime", fadeTime);
}

void UIManager::Awake() {
  if (MainManager* main = MainManager::Instance()) main->uiManager = this;
  Subscribe();
  upgradesUnlocked = StoredPrefs::GetBool("UpgradesUnlocked");
  // Both hooks are held outside this component, so they capture a Ref; after destruction the dump
  // answers "garage" and the command does nothing.
  Ref<UIManager> self(this);
  dumpHook_ = ScriptHooks::AddDump("screen", [self] {
    return std::string(ScreenStateName(self ? self->Screen() : ScreenState::Garage));
  });
  // Scripts reach the upgrade panel without playing up to the step that unlocks it.
  unlockHook_ = ScriptHooks::AddCommand(
      "unlock-upgrades", [self](const std::vector<std::string>& args, std::string& error) {
        if (!args.empty()) {
          error = "takes no arguments";
          return -1;
        }
        if (UIManager* ui = self.Get()) ui->UnlockUpgrades();
        return 1;
      });
  PrepareUI();
}

void UIManager::OnEnable() {
  // Creation subscribes; this only brings the handlers back after a disable.
  Subscribe();
}

void UIManager::OnDisable() {
  Unsubscribe();
}

// Unsubscribing again after OnDisable is harmless because subscribed_ is already false. A hook id
// of 0 means none is registered.
void UIManager::OnDestroy() {
  Unsubscribe();
  if (dumpHook_) ScriptHooks::Remove(dumpHook_);
  if (unlockHook_) ScriptHooks::Remove(unlockHook_);
  dumpHook_ = unlockHook_ = 0;
  // Clears the pointer only while it still names this object, so a manager that registered later
  // is not wiped out by the older one's destruction.
  if (MainManager* main = MainManager::Instance(); main && main->uiManager.Get() == this) {
    main->uiManager = nullptr;
  }
}

// Awake and OnEnable both come here; without the flag a handler could be added twice and run twice
// per event. A handler added here needs its matching line in Unsubscribe.
void UIManager::Subscribe() {
  if (subscribed_) return;
  subscribed_ = true;
  EventManager::OnLevelStart += GameAction::Bind(this, &UIManager::StartLevelUI);
  EventManager::OnRestart += GameAction::Bind(this, &UIManager::RestartLevelUI);
  EventManager::OnLevelEnd += GameAction::Bind(this, &UIManager::LevelFinishUI);
  EventManager::OnPlayerDead += GameAction::Bind(this, &UIManager::PlayerDied);
}

void UIManager::Unsubscribe() {
  if (!subscribed_) return;
  subscribed_ = false;
  EventManager::OnLevelStart -= GameAction::Bind(this, &UIManager::StartLevelUI);
  EventManager::OnRestart -= GameAction::Bind(this, &UIManager::RestartLevelUI);
  EventManager::OnLevelEnd -= GameAction::Bind(this, &UIManager::LevelFinishUI);
  EventManager::OnPlayerDead -= GameAction::Bind(this, &UIManager::PlayerDied);
}

int UIManager::LevelContinuous() const {
  return Settings::GetInt("CurrentLevelContinuous");
}

void UIManager::PrepareUI() {
  SetAlpha(moduleCanvas.Get(), 0.0f);
  SetAlpha(inventoryCanvas.Get(), 0.0f);
  SetAlpha(slotsCanvas.Get(), 0.0f);
  SetAlpha(staticCanvas.Get(), 0.0f);
  screen_ = ScreenState::Garage;
  // While inactive no sequence starts, and the canvases stay transparent until a restart fades
  // them in.
  if (gameObject()->ActiveInHierarchy()) StartSequence(PrepareSequence());
}

Sequence UIManager::PrepareSequence() {
  co_await WaitForSeconds(kFirstFadeDelay);
  FadeGroup(moneyCanvas.Get(), 1.0f, fadeTime);
  FadeGroup(moduleCanvas.Get(), 1.0f, fadeTime);
  FadeGroup(inventoryCanvas.Get(), 1.0f, fadeTime);
  FadeGroup(slotsCanvas.Get(), 1.0f, fadeTime);
  FadeGroup(staticCanvas.Get(), 1.0f, fadeTime);
  ShowInfoPanel();
  co_await WaitForSeconds(kStartButtonDelay);
  const LevelManager* level =
      MainManager::Instance() ? MainManager::Instance()->levelManager.Get() : nullptr;
  const bool firstStage = level && level->currentLevel == 1 && level->currentStage == 1;
  // A new player's first garage teaches the engine instead of offering the start button. A
  // scene without a tutorial to teach it (none, or all done) shows the button as anywhere else.
  if (TutorialManager* tutorial = MainManager::Tutorial();
      firstStage && tutorial && !tutorial->TutorialCompleted()) {
    // Leaves before the start button, upgrade menu, level bar and offer, so none of them competes
    // with the lesson.
    tutorial->StartTutorial(TutorType::InstallEngine);
    co_return;
  }
  ShowStartButton();
  if (upgradesUnlocked) ShowUpgradeMenu();
  if (ProgressBar* bar = progressBar.Get()) {
    bar->SetupLevelBar();
    bar->ShowBar();
  }
  if (AdManager* ads = MainManager::Ads(); ads && LevelContinuous() >= kUpgradeOfferFrom) {
    ads->TryShowUpgradeOffer(true);
  }
}

void UIManager::StartLevelUI() {
  TutorialManager* tutorial = MainManager::Tutorial();
  // Stopping all tutorials has to come before the TapToUse start below, which it would otherwise
  // cancel at once.
  if (tutorial) tutorial->StopTutorial(TutorType::All);
  if (const MainManager* main = MainManager::Instance()) {
    if (const LevelManager* level = main->levelManager.Get();
        level && level->currentLevel == 2 && level->currentStage == 2 && tutorial) {
      tutorial->StartTutorial(TutorType::TapToUse);
    }
  }
  FadeOutAndDeactivate(moduleCanvas.Get(), fadeTime);
  FadeOutAndDeactivate(inventoryCanvas.Get(), fadeTime);
  FadeOutAndDeactivate(slotsCanvas.Get(), fadeTime);
  FadeOutAndDeactivate(staticCanvas.Get(), fadeTime);
  HideStartButton();
  HideUpgradeMenu();
  HideInfoPanel();
  if (AdManager* ads = MainManager::Ads(); ads && LevelContinuous() >= kInterstitialFrom) {
    ads->TryShowInterstitial();
  }
  screen_ = ScreenState::Play;
  // Cancels a sequence left from an earlier start before its handle is overwritten, since an
  // overwritten handle could no longer be stopped.
  StopPlayCanvasesIn();
  if (gameObject()->ActiveInHierarchy()) playIn_ = StartSequence(PlayCanvasesIn());
}

Sequence UIManager::PlayCanvasesIn() {
  co_await WaitForSeconds(kPlayCanvasDelay);
  Ref<CanvasGroup> ability = abilityCanvas;
  // Ability buttons accept touches only once fully visible.
  FadeGroup(ability.Get(), 1.0f, fadeTime).OnComplete([ability] {
    if (CanvasGroup* g = ability.Get()) g->blocksRaycasts = true;
  });
  // The canvas is made transparent before the restart button is activated, so the button fades in
  // instead of popping up.
  SetAlpha(menuCanvas.Get(), 0.0f);
  SetActive(restartTop.Get(), true);
  FadeGroup(menuCanvas.Get(), 1.0f, fadeTime);
}

void UIManager::StopPlayCanvasesIn() {
  // The play canvases must not come in after the attempt already ended.
  if (playIn_) StopSequence(playIn_);
  playIn_ = SequenceHandle();
}

void UIManager::LevelFinishUI() {
  StopPlayCanvasesIn();
  screen_ = ScreenState::Ended;
  if (CanvasGroup* ability = abilityCanvas.Get()) {
    // Input is cut at once, while the fade is only starting, so no ability can be tapped after the
    // attempt has ended.
    ability->blocksRaycasts = false;
    FadeGroup(ability, 0.0f, fadeTime);
  }
  Ref<CanvasGroup> menu = menuCanvas;
  Ref<Transform> top = restartTop;
  FadeGroup(menu.Get(), 0.0f, fadeTime).OnComplete([menu, top] {
    SetActive(top.Get(), false);
    // With the button now inactive, the canvas goes back to full alpha, ready for whatever else it
    // shows.
    SetAlpha(menu.Get(), 1.0f);
  });
}

void UIManager::PlayerDied() {
  StopPlayCanvasesIn();
  screen_ = ScreenState::Ended;
  Ref<Transform> top = restartTop;
  Ref<Transform> big = restartBig;
  // Runs when the ability fade ends, 0.5 s after death, or at once if there is no ability canvas.
  auto swap = [top, big] {
    SetActive(top.Get(), false);
    SetActive(big.Get(), true);
  };
  if (CanvasGroup* ability = abilityCanvas.Get()) {
    ability->blocksRaycasts = false;
    FadeGroup(ability, 0.0f, kDeathFadeTime).OnComplete(swap);
  } else {
    swap();
  }
}

void UIManager::RestartLevelUI() {
  StopPlayCanvasesIn();
  screen_ = ScreenState::Garage;
  finishShown_ = false;
  FadeInActive(moduleCanvas.Get(), fadeTime);
  FadeInActive(inventoryCanvas.Get(), fadeTime);
  FadeInActive(slotsCanvas.Get(), fadeTime);
  FadeInActive(staticCanvas.Get(), fadeTime);
  ShowInfoPanel();
  if (upgradesUnlocked) ShowUpgradeMenu();
  SetActive(restartTop.Get(), false);
  SetActive(restartBig.Get(), false);
  if (CanvasGroup* ability = abilityCanvas.Get()) {
    // Drops the fade without its end step: PlayerDied's would bring the big restart button back
    // into the garage, and PlayCanvasesIn's would make the ability canvas take touches again.
    Tweens::Kill(ability, false);
    ability->alpha = 0.0f;
    // A restart from the top menu comes straight from play: invisible ability buttons must not
    // keep taking the garage's touches.
    ability->blocksRaycasts = false;
  }
  // With a tutorial active, the start button and the offer are both held back.
  if (const TutorialManager* tutorial = MainManager::Tutorial(); tutorial && tutorial->TutorialActive()) return;
  ShowStartButton();
  if (AdManager* ads = MainManager::Ads(); ads && LevelContinuous() >= kUpgradeOfferFrom) {
    ads->TryShowUpgradeOffer(true);
  }
}

void UIManager::ShowStartButton() {
  Transform* t = start.Get();
  if (!t) return;
  if (Tweens::IsTweening(t)) Tweens::Kill(t, true);
  t->gameObject()->SetActive(true);
  Ref<Transform> keep(t);
  // Slides are relative: a second show (a restart from the garage) must not move it on.
  if (startShown_) {
    EnableControl(t, true);
    return;
  }
  startShown_ = true;
  Slide(t, -kStartSlide).OnComplete([keep] { EnableControl(keep.Get(), true); });
}

void UIManager::HideStartButton() {
  Transform* t = start.Get();
  if (!t) return;
  if (Tweens::IsTweening(t)) Tweens::Kill(t, true);
  // Comes after the settling above, because the end step of a running show enables the control
  // again.
  EnableControl(t, false);
  if (!startShown_) return;
  startShown_ = false;
  Ref<Transform> keep(t);
  Slide(t, kStartSlide).OnComplete([keep] { SetActive(keep.Get(), false); });
}

void UIManager::ShowUpgradeMenu() {
  if (upgradesShown) return;
  Transform* t = upgrade.Get();
  if (!t) return;
  // Must precede the activation below: settling a running hide runs its end step, which
  // deactivates the panel.
  Slide(t, kUpgradeSlide);
  t->gameObject()->SetActive(true);
  upgradesShown = true;
}

void UIManager::HideUpgradeMenu() {
  if (!upgradesShown) return;
  upgradesShown = false;
  Transform* t = upgrade.Get();
  if (!t) return;
  Ref<Transform> keep(t);
  Slide(t, -kUpgradeSlide).OnComplete([keep] { SetActive(keep.Get(), false); });
}

void UIManager::UnlockUpgrades() {
  upgradesUnlocked = true;
  // Stored so that Awake finds it set in later sessions; the menu then appears with the garage.
  StoredPrefs::SetBool("UpgradesUnlocked", true);
  ShowUpgradeMenu();
}

void UIManager::ShowInfoPanel() {
  Transform* t = infoPad.Get();
  if (!t) return;
  // Settle a running hide first: its end step would deactivate the panel shown here.
  if (Tweens::IsTweening(t)) Tweens::Kill(t, true);
  t->gameObject()->SetActive(true);
  if (infoShown_) return;
  infoShown_ = true;
  Slide(t, kInfoSlide);
}

void UIManager::HideInfoPanel() {
  Transform* t = infoPad.Get();
  if (!t || !infoShown_) return;
  infoShown_ = false;
  Ref<Transform> keep(t);
  Slide(t, -kInfoSlide).OnComplete([keep] { SetActive(keep.Get(), false); });
}

void UIManager::ShowSlots() {
  if (CanvasGroup* g = slotsCanvas.Get()) {
    g->alpha = 1.0f;
    g->blocksRaycasts = true;
  }
}

// The object stays active, so alpha alone would leave an invisible grid catching touches; raycasts
// are switched off as well.
void UIManager::HideSlots() {
  if (CanvasGroup* g = slotsCanvas.Get()) {
    g->alpha = 0.0f;
    g->blocksRaycasts = false;
  }
}

void UIManager::UpdateEnginePower(int newEnginePower) {
  if (TextLabel* label = enginePowerText.Get()) label->SetText(std::to_string(newEnginePower));
}

void UIManager::UpdateWeight(int newWeight) {
  if (TextLabel* label = weightText.Get()) label->SetText(std::to_string(newWeight));
}

void UIManager::SetFinishShown(bool shown) {
  finishShown_ = shown;
}

// The finish window overlays screen_ rather than replacing it: with screen_ at Ended this answers
// Finish while the window is up and Ended once it reports itself gone.
ScreenState UIManager::Screen() const {
  return finishShown_ ? ScreenState::Finish : screen_;
}

}  // namespace scrap
