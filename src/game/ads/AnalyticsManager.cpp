/*
 * Turns the game's level events into publisher SDK reports, labelled with one running number.
 * Start reads that number from the settings; losses and restarts leave it alone, and a win raises
 * it by one and stores it. A loss sets a flag that lasts until the next level start, so restarting
 * after it does not report a second finish for the same attempt.
 */
#include "game/ads/AnalyticsManager.h"

#include "game/core/EventManager.h"
#include "game/core/Saturating.h"
#include "platform/PublisherSdk.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(AnalyticsManager);

// A negative stored value also reads as 1. The dump added in Awake shows the raw setting instead,
// 0 when nothing is stored.
int AnalyticsManager::StoredLevel() {
  const int stored = Settings::GetInt(kLevelKey, 0);
  return stored <= 0 ? 1 : stored;
}

void AnalyticsManager::Awake() {
  dumpHook_ =
      ScriptHooks::AddDump("currentLevelContinuous", [] { return Settings::GetInt(kLevelKey, 0); });
}

void AnalyticsManager::Start() {
  // Read once the saved state has loaded: a store of another version is wiped by then, so the
  // count starts over with everything else.
  currentLevel = StoredLevel();
  Subscribe(true);
}

void AnalyticsManager::OnDestroy() {
  Subscribe(false);
  ScriptHooks::Remove(dumpHook_);
  dumpHook_ = 0;
}

void AnalyticsManager::Subscribe(bool on) {
  // Lets OnDestroy unsubscribe even if Start never ran, and keeps a repeated call from adding the
  // handlers twice.
  if (on == subscribed_) return;
  subscribed_ = on;
  const GameAction start = GameAction::Bind(this, &AnalyticsManager::LevelStartSend);
  const GameAction won = GameAction::Bind(this, &AnalyticsManager::LevelWonSend);
  const GameAction lostAction = GameAction::Bind(this, &AnalyticsManager::LevelLostSend);
  const GameAction restart = GameAction::Bind(this, &AnalyticsManager::LevelRestartSend);
  if (on) {
    EventManager::OnLevelStart += start;
    EventManager::OnLevelEnd += won;
    EventManager::OnPlayerDead += lostAction;
    EventManager::OnRestart += restart;
  } else {
    EventManager::OnLevelStart -= start;
    EventManager::OnLevelEnd -= won;
    EventManager::OnPlayerDead -= lostAction;
    EventManager::OnRestart -= restart;
  }
}

void AnalyticsManager::LevelStartSend() {
  PublisherSdk::Get().ReportLevelStart(LevelId(), true, "", "");
  Log::Info("Level " + LevelId() + " start");
  lost = false;
}

void AnalyticsManager::LevelWonSend() {
  PublisherSdk::Get().ReportLevelFinished(LevelId(), LevelFinishedResult::win, "", "", "");
  Log::Info("Level " + LevelId() + " won");
  // Counted after the report: winning level 4 reports 4, then stores 5 for the next start.
  currentLevel = SaturatingAdd(currentLevel, 1);
  Settings::SetInt(kLevelKey, currentLevel);
}

void AnalyticsManager::LevelLostSend() {
  PublisherSdk::Get().ReportLevelFinished(LevelId(), LevelFinishedResult::lose, "", "", "");
  Log::Info("Level " + LevelId() + " lost");
  lost = true;
}

void AnalyticsManager::LevelRestartSend() {
  if (lost) return;  // the loss was reported already
  PublisherSdk::Get().ReportLevelFinished(LevelId(), LevelFinishedResult::manual_restart, "", "",
                                          "");
  Log::Info("Level " + LevelId() + " restart");
}

}  // namespace scrap
