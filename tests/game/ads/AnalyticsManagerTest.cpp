#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdsFixture.h"

using namespace scrap;

namespace {

class AnalyticsManagerTest : public test::AdsFixture {
 protected:
  std::vector<std::string> Reports() const { return sdk.reports; }
};

TEST_F(AnalyticsManagerTest, OnlyWinsCountOnAndEveryEndIsReportedOnce) {
  Build(0);  // first start: nothing stored yet
  scene.Tick(1.0f / 60.0f);
  EventManager::OnLevelStart.Raise();
  EventManager::OnLevelEnd.Raise();  // a pit stop, checkpoint or level end alike
  EXPECT_EQ(Settings::GetInt(AnalyticsManager::kLevelKey), 2);
  EventManager::OnLevelStart.Raise();
  EventManager::OnPlayerDead.Raise();
  EventManager::OnRestart.Raise();  // after a loss: not a restart of the player's
  EventManager::OnLevelStart.Raise();
  EventManager::OnRestart.Raise();  // pressed during play
  EventManager::OnLevelStart.Raise();
  EventManager::OnLevelEnd.Raise();
  const std::vector<std::string> expected = {
      "start 1", "win 1", "start 2", "lose 2", "start 2", "manual_restart 2", "start 2", "win 2"};
  EXPECT_EQ(Reports(), expected);
  EXPECT_EQ(Settings::GetInt(AnalyticsManager::kLevelKey), 3);
  EXPECT_EQ(Dump("currentLevelContinuous"), 3);
}

TEST_F(AnalyticsManagerTest, TheCountGoesOnFromTheStoreAndStartsOverWithAWipe) {
  struct Case {
    float version;
    int stored;
    const char* firstStart;
  };
  for (const Case c : {Case{0.25f, 7, "start 7"}, Case{0.2f, 7, "start 1"}}) {
    SCOPED_TRACE(c.version);
    Build(c.stored);
    Settings::SetFloat("Version", c.version);  // the saved state's layout, checked at start
    scene.Tick(1.0f / 60.0f);
    EventManager::OnLevelStart.Raise();
    EventManager::OnLevelEnd.Raise();
    ASSERT_FALSE(Reports().empty());
    EXPECT_EQ(Reports().front(), c.firstStart);
    EXPECT_EQ(Settings::GetInt(AnalyticsManager::kLevelKey),
              std::stoi(std::string(c.firstStart).substr(6)) + 1);
    scene.Destroy(root);
    scene.Tick(1.0f / 60.0f);
    sdk.reports.clear();
  }
}

}  // namespace
