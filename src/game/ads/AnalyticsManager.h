// Progress reports to the publisher SDK as one continuous run of numbered levels, and the
// stored count of them that the advertisement rules read.
#pragma once

#include <string>

#include "platform/Engine.h"

namespace scrap {

/// One per scene. Every stage that ends at a pit stop is one won level, so the number counts
/// the stages reached across the whole game, whatever the game's own level and stage.
class AnalyticsManager : public Component {
 public:
  /// The stored count: the number of the next level to report.
  static constexpr const char* kLevelKey = "CurrentLevelContinuous";

  /// The level number reported next.
  int currentLevel = 1;
  /// The current attempt ended with the car destroyed.
  bool lost = false;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  /// OnLevelStart: reports the start of currentLevel.
  void LevelStartSend();
  /// OnLevelEnd: reports a win, then counts on and stores the new number.
  void LevelWonSend();
  /// OnPlayerDead: reports a loss.
  void LevelLostSend();
  /// OnRestart: reports a restart by the player, unless the attempt was already lost.
  void LevelRestartSend();

  /// The stored number as the game reads it: 1 when absent or 0.
  static int StoredLevel();

 private:
  std::string LevelId() const { return std::to_string(currentLevel); }
  void Subscribe(bool on);

  bool subscribed_ = false;
  int dumpHook_ = 0;
};

}  // namespace scrap
