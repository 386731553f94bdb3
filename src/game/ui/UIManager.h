// Switches the screen between the garage and play: slides and fades whole canvases in answer to
// the game events, and drives the start button, upgrade menu, info panel and slot grid.
#pragma once

#include <string>

#include "platform/Engine.h"
#include "platform/UI.h"

namespace scrap {

class ProgressBar;
class ModuleSorter;

/// Which screen the player sees; reported by the dump.
enum class ScreenState { Garage, Play, Ended, Finish };
/// "garage", "play", "ended" or "finish".
const char* ScreenStateName(ScreenState state);

/// One per scene; registers itself as MainManager's uiManager at creation.
class UIManager : public Component {
 public:
  Ref<CanvasGroup> abilityCanvas;
  Ref<CanvasGroup> moduleCanvas;
  Ref<CanvasGroup> inventoryCanvas;
  Ref<CanvasGroup> slotsCanvas;
  Ref<CanvasGroup> staticCanvas;
  Ref<CanvasGroup> moneyCanvas;
  Ref<CanvasGroup> menuCanvas;
  /// Set by the progress bar before its first frame.
  Ref<ProgressBar> progressBar;
  Ref<ModuleSorter> moduleSorter;
  /// The upgrade panel; a plain object until the upgrade shop exists.
  Ref<GameObject> upgradeManager;
  /// The start button; its child 0 carries the button control.
  Ref<Transform> start;
  Ref<Transform> upgrade;
  Ref<Transform> restartTop;
  Ref<Transform> restartBig;
  Ref<Transform> infoPad;
  Ref<TextLabel> enginePowerText;
  Ref<TextLabel> weightText;
  float fadeTime = 0.5f;
  bool upgradesShown = false;
  bool upgradesUnlocked = false;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// The start-up sequence: garage canvases transparent now, faded in after 1 s, start button
  /// (or the first tutorial step) 1 s later.
  void PrepareUI();
  /// On OnLevelStart: garage out, play canvases in.
  void StartLevelUI();
  /// On OnRestart and after the finish window: back to the garage.
  void RestartLevelUI();
  /// On OnLevelEnd: the play canvases fade out.
  void LevelFinishUI();
  /// On OnPlayerDead: the big restart button replaces the small one.
  void PlayerDied();

  /// Settles a running slide, then slides the start button in and enables its control; a
  /// button already in stays where it is.
  void ShowStartButton();
  /// Settles a running slide, disables the control, slides the button out and deactivates it.
  void HideStartButton();
  /// Slides the upgrade menu in once; a second call does nothing.
  void ShowUpgradeMenu();
  /// Slides the upgrade menu out; nothing when it is not shown.
  void HideUpgradeMenu();
  /// Makes the upgrade menu available for good (stored) and shows it.
  void UnlockUpgrades();
  /// Slides the info panel in; nothing more when it is already in.
  void ShowInfoPanel();
  /// Slides the info panel out; nothing when it is out.
  void HideInfoPanel();
  /// Slot grid visible and taking input.
  void ShowSlots();
  /// Slot grid invisible and ignoring input.
  void HideSlots();
  /// Writes the engine power as plain decimal text.
  void UpdateEnginePower(int newEnginePower);
  /// Writes the weight as plain decimal text.
  void UpdateWeight(int newWeight);

  /// The finish window tells the screen it is shown (true) or gone (false); RestartLevelUI
  /// also clears it.
  void SetFinishShown(bool shown);
  ScreenState Screen() const;

 private:
  void Subscribe();
  void Unsubscribe();
  Sequence PrepareSequence();
  Sequence PlayCanvasesIn();
  void StopPlayCanvasesIn();
  int LevelContinuous() const;
  bool subscribed_ = false;
  ScreenState screen_ = ScreenState::Garage;
  bool finishShown_ = false;
  bool startShown_ = false;
  bool infoShown_ = false;
  SequenceHandle playIn_;
  int dumpHook_ = 0;
  int unlockHook_ = 0;
};

}  // namespace scrap
