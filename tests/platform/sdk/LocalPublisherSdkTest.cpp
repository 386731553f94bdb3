/*
 * Drives the local publisher SDK through a headless scene and checks its ads and its analytics
 * log. Showing an ad creates a placeholder that scene ticks advance, so rewards depend on how many
 * frames run before it is closed. Ad length and readiness come from the scene's settings store,
 * which the fixture installs before any test uses the SDK. Reports go to a temporary file that the
 * tests parse back line by line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/Engine.h"
#include "platform/PublisherSdk.h"
#include "platform/UI.h"
#include "platform/sdk/LocalPublisherSdk.h"

using namespace scrap;

namespace {

class LocalPublisherSdkTest : public ::testing::Test {
 protected:
  // The process id keeps test processes running side by side out of each other's log, and a
  // leftover file is removed because one test counts lines.
  LocalPublisherSdkTest()
      : file((std::filesystem::temp_directory_path() /
              ("scrap-sdk-" + std::to_string(::getpid()) + ".jsonl"))
                 .string()) {
    std::filesystem::remove(file);
    scene.AddSubsystem<SettingsStore>();
    CanvasSystem::Install(scene);
    sdk.SetAnalyticsFile(file);
  }
  ~LocalPublisherSdkTest() override { std::filesystem::remove(file); }
  // A line that is not valid JSON throws here and fails the test, so each report must stand on its
  // own line.
  std::vector<nlohmann::json> Lines() {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Tick(1.0f / 60.0f);
  }
  std::string file;
  Scene scene;
  LocalPublisherSdk sdk;
};

TEST_F(LocalPublisherSdkTest, RewardArrivesWhenThePlaceholderRunsToItsEnd) {
  Settings::SetFloat(LocalPublisherSdk::kLengthKey, 1.0f);
  int rewards = 0, id = 0;
  // The handler captures id by reference because the subscription returns it only after the lambda
  // is built. It also unsubscribes during its own call, which the SDK must tolerate.
  id = sdk.SubscribeRewardReceived([&](const RewardInfo&) {
    ++rewards;
    sdk.UnsubscribeRewardReceived(id);  // the game's handlers let go of themselves
  });
  ASSERT_TRUE(sdk.IsRewardedReady());
  sdk.ShowRewarded("multiply");
  ASSERT_NE(sdk.Placeholder(), nullptr);
  Frames(30);
  EXPECT_EQ(rewards, 0);
  // 30 frames are half of the 1 s length; 70 are about 1.17 s, past its end.
  Frames(40);
  EXPECT_EQ(rewards, 1);
  sdk.Close();
  Frames(1);
  EXPECT_EQ(sdk.Placeholder(), nullptr);
  sdk.ShowRewarded("multiply");
  Frames(70);
  EXPECT_EQ(rewards, 1) << "unsubscribed";
}

TEST_F(LocalPublisherSdkTest, ClosingEarlyGivesNoRewardAndInterstitialsReportHidden) {
  int rewards = 0, hidden = 0;
  sdk.SubscribeRewardReceived([&](const RewardInfo&) { ++rewards; });
  sdk.SubscribeInterstitialHidden([&] { ++hidden; });
  sdk.ShowRewarded("coins_1");
  Frames(10);
  sdk.Close();
  // Five more seconds of frames show that a closed ad does not pay out late.
  Frames(300);
  EXPECT_EQ(rewards, 0);
  sdk.ShowInterstitial();
  Frames(2);
  EXPECT_EQ(hidden, 0);
  sdk.Close();
  // Hidden is reported from within Close, with no tick in between.
  EXPECT_EQ(hidden, 1);
}

TEST_F(LocalPublisherSdkTest, ReadinessIsASettingAndReportsAreJsonLines) {
  Settings::SetInt(LocalPublisherSdk::kReadyKey, 0);
  EXPECT_FALSE(sdk.IsRewardedReady());
  sdk.ShowRewarded("revive");
  EXPECT_EQ(sdk.Placeholder(), nullptr) << "nothing to show";
  sdk.ReportLevelStart("3", true, "", "");
  sdk.ReportLevelFinished("3", LevelFinishedResult::manual_restart, "", "", "");
  sdk.ReportItemUpgraded("Cannon", 2, ChangeCondition::buy);
  sdk.ReportOffer("upgrade_attack");
  sdk.StartSdk("player-secret-id");
  std::vector<nlohmann::json> lines = Lines();
  // The refused ad adds no line, so the five reports are the whole log, in call order.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0]["event"], "level_start");
  EXPECT_EQ(lines[0]["level"], "3");
  EXPECT_EQ(lines[1]["result"], "manual_restart");
  EXPECT_EQ(lines[2]["contentId"], "Cannon");
  EXPECT_EQ(lines[2]["level"], 2);
  EXPECT_EQ(lines[2]["condition"], "buy");
  EXPECT_EQ(lines[3]["kind"], "upgrade_attack");
  // Searching the whole dumped line catches the id in any field, not just an expected one.
  EXPECT_EQ(lines[4].dump().find("player-secret-id"), std::string::npos)
      << "no user id in the clear";
}

TEST_F(LocalPublisherSdkTest, CloseControlGoesThroughTheEventSystem) {
  sdk.ShowInterstitial();
  Frames(1);
  auto& driver = UiTestDriver::Get(scene);
  ASSERT_TRUE(driver.TapPath("AdPlaceholder/Close"));
  // The tap is handled over scene ticks, so the placeholder is checked only after a few frames.
  Frames(4);
  EXPECT_EQ(sdk.Placeholder(), nullptr);
}

}  // namespace
