/*
 * Plays simulated advertisements in a headless scene and checks what the game gets back: rewards,
 * callbacks, a paused time scale, blocked touches and a log of analytics events. A test shows an
 * advertisement, ticks frames of 1/60 s while it runs, closes it, and then looks at its counters
 * or at the log file, which is parsed anew on each request. The fixture installs the settings
 * store and the canvas system first, because the advertisement's length is a setting and its
 * placeholder is part of the UI.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/PublisherSdk.h"
#include "platform/UI.h"
#include "platform/sdk/LocalPublisherSdk.h"

using namespace scrap;

namespace {

// The log's name carries the process id, so test processes running side by side do not write into
// the same file. It is removed before a test as well as after, which also gets rid of one left by
// a run that ended early.
class LocalPublisherSdkTest : public ::testing::Test {
 protected:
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
  // A file that does not exist gives an empty list, since the first getline fails. A line that is
  // not valid JSON makes parse throw and so fails the test.
  std::vector<nlohmann::json> Lines() {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  std::vector<std::string> Events() {
    std::vector<std::string> out;
    for (const nlohmann::json& line : Lines()) out.push_back(line["event"]);
    return out;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Tick(1.0f / 60.0f);
  }
  // A game control under the placeholder: a full-screen button on an ordinary canvas.
  int* GameButton() {
    // The return value points at the fixture's counter, so a test can read it again after more
    // taps.
    GameObject* canvas = scene.CreateObject("Game");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>()->sortingOrder = 20;
    GameObject* go = scene.CreateObject("Button", canvas->transform());
    auto* rect = go->AddComponent<RectTransform>();
    // Anchors at opposite corners with no extra size stretch the button over the whole canvas, so
    // a tap on any part of it counts.
    rect->SetAnchors(Vector2(0), Vector2(1));
    rect->SetSizeDelta(Vector2(0));
    go->AddComponent<Image>();
    go->AddComponent<Button>()->AddListener([this] { ++gameTaps; });
    return &gameTaps;
  }
  std::string file;
  Scene scene;
  // Declared after the scene, so it is destroyed before it, while the scene it showed things in
  // still exists.
  LocalPublisherSdk sdk;
  int gameTaps = 0;
};

TEST_F(LocalPublisherSdkTest, RewardArrivesInRealTimeWhileTheGameStandsStill) {
  Settings::SetFloat(LocalPublisherSdk::kLengthKey, 1.0f);
  // A value other than 1 lets the check at the end tell a restored scale from one merely reset to
  // the default.
  Time::SetTimeScale(0.5f);
  int rewards = 0, id = 0;
  // The handler holds id by reference: Subscribe has returned and filled it in long before a
  // reward can arrive. Unsubscribing from inside the call has to work.
  id = sdk.SubscribeRewardReceived([&](const RewardInfo&) {
    ++rewards;
    sdk.UnsubscribeRewardReceived(id);  // the game's handlers let go of themselves
  });
  ASSERT_TRUE(sdk.IsRewardedReady());
  sdk.ShowRewarded("multiply");
  ASSERT_NE(sdk.Placeholder(), nullptr);
  EXPECT_EQ(sdk.Showing(), AdShowing::rewarded);
  EXPECT_EQ(Time::TimeScale(), 0.0f) << "the game is paused under the advertisement";
  const double gameTime = Time::GameTimeExact();
  Frames(30);
  EXPECT_EQ(rewards, 0);
  // 30 frames of 1/60 s take half of the 1 s length. Counted in the game's halved or stopped time,
  // more would remain.
  EXPECT_NEAR(sdk.Remaining(), 0.5f, 0.02f);
  // 61 frames in all, one more than a second needs, so that rounding in the sum cannot hold the
  // reward back.
  Frames(31);
  EXPECT_EQ(rewards, 1) << "one real second, whatever the time scale";
  // Exact comparison is right here: at a time scale of 0 nothing at all may be added.
  EXPECT_EQ(Time::GameTimeExact(), gameTime);
  EXPECT_NE(sdk.Placeholder(), nullptr) << "stays until the player closes it";
  sdk.Close();
  Frames(1);
  EXPECT_EQ(sdk.Placeholder(), nullptr);
  EXPECT_EQ(sdk.Showing(), AdShowing::none);
  EXPECT_EQ(Time::TimeScale(), 0.5f) << "the game's own time scale comes back";
  sdk.ShowRewarded("multiply");
  // 70 frames are more than the full length, so a handler still subscribed would have been paid a
  // second time.
  Frames(70);
  EXPECT_EQ(rewards, 1) << "unsubscribed";
  Time::SetTimeScale(1.0f);
}

TEST_F(LocalPublisherSdkTest, ClosingEarlyGivesNoRewardAndInterstitialsReportHidden) {
  int rewards = 0, hidden = 0;
  sdk.SubscribeRewardReceived([&](const RewardInfo&) { ++rewards; });
  sdk.SubscribeInterstitialHidden([&] { ++hidden; });
  sdk.ShowRewarded("coins_1");
  Frames(10);
  sdk.Close();
  // Five more seconds show that closing cancelled the reward and did not merely delay it.
  Frames(300);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  sdk.ShowInterstitial();
  EXPECT_EQ(sdk.Showing(), AdShowing::interstitial);
  sdk.ShowRewarded("coins_1");  // one advertisement at a time
  Frames(2);
  EXPECT_EQ(hidden, 0);
  sdk.Close();
  // Checked without a frame in between: the callback runs inside Close.
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(rewards, 0);
  const std::vector<std::string> expected = {"rewarded_shown", "rewarded_closed_early",
                                             "interstitial_shown", "interstitial_hidden"};
  // The whole log is compared in order. The ShowRewarded refused while the interstitial was up
  // therefore must not leave an event either.
  EXPECT_EQ(Events(), expected);
}

TEST_F(LocalPublisherSdkTest, AvailabilityDecidesReadinessAndWhatShows) {
  using A = LocalPublisherSdk::Availability;
  // Readiness and showing are separate columns because "fail" pulls them apart: it reports ready,
  // then shows nothing.
  struct Case {
    const char* name;
    bool ready;
    bool shows;
    const char* rewardedEvent;
    const char* interstitialEvent;
  };
  const Case cases[] = {
      {"ready", true, true, "rewarded_shown", "interstitial_shown"},
      {"unready", false, false, "rewarded_not_ready", "interstitial_not_ready"},
      {"fail", true, false, "rewarded_failed", "interstitial_failed"},
  };
  int rewards = 0;
  sdk.SubscribeRewardReceived([&](const RewardInfo&) { ++rewards; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting each case with no log makes the first event the one from this case's ShowRewarded.
    std::filesystem::remove(file);
    A availability = A::ready;
    ASSERT_TRUE(LocalPublisherSdk::ParseAvailability(c.name, availability));
    sdk.SetAvailability(availability);
    EXPECT_EQ(sdk.IsRewardedReady(), c.ready);
    sdk.ShowRewarded("item");
    EXPECT_EQ(sdk.Placeholder() != nullptr, c.shows);
    // Finish brings the reward without ticking through the length. In the two cases that show
    // nothing, Finish and Close are called all the same and must neither pay nor fail.
    sdk.Finish();
    sdk.Close();
    sdk.ShowInterstitial();
    EXPECT_EQ(sdk.Placeholder() != nullptr, c.shows);
    sdk.Close();
    const std::vector<std::string> events = Events();
    // Asserted before front() is used, which an empty list does not allow.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), c.rewardedEvent);
    // Searched for instead of taken by position, since finishing and closing the rewarded one can
    // log events in between.
    EXPECT_NE(std::find(events.begin(), events.end(), c.interstitialEvent), events.end());
  }
  EXPECT_EQ(rewards, 1) << "only the advertisement that showed paid";
  LocalPublisherSdk::Availability unused;
  // Names have to match exactly; a capital letter is enough to be refused.
  EXPECT_FALSE(LocalPublisherSdk::ParseAvailability("Ready", unused));
  EXPECT_FALSE(LocalPublisherSdk::ParseAvailability("", unused));
}

TEST_F(LocalPublisherSdkTest, ReportsAreJsonLinesWithoutTheUserId) {
  sdk.ReportLevelStart("3", true, "", "");
  sdk.ReportLevelFinished("3", LevelFinishedResult::manual_restart, "", "", "");
  sdk.ReportItemUpgraded("Cannon", 2, ChangeCondition::buy);
  sdk.ReportOffer("upgrade_attack");
  sdk.StartSdk("player-secret-id");
  std::vector<nlohmann::json> lines = Lines();
  // One line for each of the five calls above, in the order they were made, so the index tells
  // which call is checked.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0]["event"], "level_start");
  EXPECT_EQ(lines[0]["level"], "3");
  EXPECT_EQ(lines[1]["result"], "manual_restart");
  EXPECT_EQ(lines[2]["contentId"], "Cannon");
  // An item's level is written as a number, while the game level above is a string, as in the
  // calls.
  EXPECT_EQ(lines[2]["level"], 2);
  EXPECT_EQ(lines[2]["condition"], "buy");
  EXPECT_EQ(lines[3]["kind"], "upgrade_attack");
  // The search covers the whole line as text, so the id would be found under whatever key it was
  // written.
  EXPECT_EQ(lines[4].dump().find("player-secret-id"), std::string::npos)
      << "no user id in the clear";
}

TEST_F(LocalPublisherSdkTest, PlaceholderTakesEveryTouchUntilItsCloseControlIsTapped) {
  int* taps = GameButton();
  auto& driver = UiTestDriver::Get(scene);
  Frames(1);
  ASSERT_TRUE(driver.TapAt({300, 300}));
  Frames(3);
  // Proves that the button can be reached at this point, so an unchanged count later means the
  // placeholder took the tap.
  ASSERT_EQ(*taps, 1) << "the game's control works without an advertisement";

  sdk.ShowInterstitial();
  Frames(1);
  for (const Vector2& p : {Vector2(300, 300), Vector2(540, 960), Vector2(10, 1900)}) {
    ASSERT_TRUE(driver.TapAt(p));
    Frames(3);
  }
  EXPECT_EQ(*taps, 1) << "nothing reaches the game while the placeholder shows";
  EXPECT_NE(sdk.Placeholder(), nullptr) << "taps beside the close control do not close it";
  ASSERT_NE(sdk.CloseControl(), nullptr);
  // The control is found by its path, so the object names AdPlaceholder and Close are part of what
  // this test relies on.
  ASSERT_TRUE(driver.TapPath("AdPlaceholder/Close"));
  Frames(4);
  EXPECT_EQ(sdk.Placeholder(), nullptr);
  ASSERT_TRUE(driver.TapAt({300, 300}));
  Frames(3);
  // The same point as at the start reaches the game again, which shows that nothing invisible was
  // left behind.
  EXPECT_EQ(*taps, 2);
}

TEST_F(LocalPublisherSdkTest, BannerIsAStripThatLetsTouchesThrough) {
  int* taps = GameButton();
  EXPECT_EQ(sdk.Showing(), AdShowing::none);
  sdk.ShowBanner();
  sdk.ShowBanner();  // one strip, however often asked
  EXPECT_EQ(sdk.Showing(), AdShowing::banner);
  Frames(1);
  const float top = static_cast<float>(Screen::Height()) - 8.0f;
  ASSERT_TRUE(UiTestDriver::Get(scene).TapAt({540, top}));  // on the strip
  Frames(3);
  // Unlike the placeholder of an interstitial, the strip lets the tap go on to the button beneath
  // it.
  EXPECT_EQ(*taps, 1);
}

}  // namespace
