// A scripted session on the real game: from a fresh data folder to the garage, then a tap on
// the start button where it stands on screen, then play, then the small restart button.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "RunExe.h"
#include "SavedSettings.h"

namespace fs = std::filesystem;
using scrap::test::MakeTempDir;
using scrap::test::RunScrapline;

namespace {

// Where the start button's place stands in the 1080 x 1920 reference frame, read from the
// screen template (bottom-centre anchors).
std::pair<float, float> StartButtonPoint() {
  std::ifstream in(std::string(SCRAPLINE_SOURCE_CONTENT) + "/templates/ui/GameUI.json");
  nlohmann::json ui = nlohmann::json::parse(in);
  for (const auto& child : ui["children"]) {
    if (child["name"] != "StartPlace") continue;
    const auto& rt = child["components"][0];
    EXPECT_EQ(rt["anchorMin"], nlohmann::json({0.5, 0}));
    return {540.0f + rt["anchoredPosition"][0].get<float>(),
            rt["anchoredPosition"][1].get<float>()};
  }
  ADD_FAILURE() << "no StartPlace in the screen template";
  return {540.0f, 60.0f};
}

// A new player's garage: the engine lesson instead of the start button, which comes once the
// engine is in and starts play.
TEST(ScreensSessionTest, FreshGameTeachesTheEngineThenTheStartButtonStartsPlay) {
  const std::string data = MakeTempDir("screens");
  const auto [x, y] = StartButtonPoint();
  const std::string tap = "tap " + std::to_string(x) + " " + std::to_string(y) + "\n";
  std::ofstream(data + "/s.txt") << "wait 1.5\n"
                                 << tap  // too early, and the lesson holds the button back
                                 << "wait 0.5\ndump\n"
                                 << tap << "wait 1\ndump\n"  // still held back
                                 << "drag-item 3 slot 33\nwait 1\n"
                                 << tap << "wait 1\ndump\n"
                                 << "tap 93 1815\nwait 0.5\ndump\nquit\n";  // the small restart
  auto r =
      RunScrapline("--headless --seed 3 --script '" + data + "/s.txt' --data-dir '" + data + "'");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<nlohmann::json> dumps = scrap::test::JsonLines(r.out);
  ASSERT_EQ(dumps.size(), 4u) << r.out;
  EXPECT_EQ(dumps[0]["screen"], "garage") << "a tap before the button is there does nothing";
  EXPECT_EQ(dumps[0]["tutorial"]["step"], "InstallEngine");
  EXPECT_EQ(dumps[1]["screen"], "garage") << "the lesson holds the start button back";
  EXPECT_EQ(dumps[1]["tutorial"]["active"], true);
  ASSERT_TRUE(dumps[1]["progress"].is_number());
  EXPECT_GE(dumps[1]["progress"].get<double>(), 0.0);
  EXPECT_LT(dumps[1]["progress"].get<double>(), 0.34) << "stage 1 covers the first third";
  EXPECT_EQ(dumps[2]["tutorial"]["active"], false) << "the engine ended the lesson";
  EXPECT_EQ(dumps[2]["screen"], "play");
  EXPECT_TRUE(dumps[2]["car"]["isMoving"]) << "the level started";
  EXPECT_EQ(dumps[3]["screen"], "garage") << "the top corner's restart brings the garage back";
  EXPECT_FALSE(dumps[3]["car"]["isMoving"]);
  fs::remove_all(data);
}

}  // namespace

namespace {

// The whole loop with the player's own taps: install the engine, start, drive to the pit stop,
// the finish window, continue, and start the next stage.
TEST(ScreensSessionTest, AFreshGamePlaysStageOneThroughTheFinishWindowIntoStageTwo) {
  const std::string data = MakeTempDir("finish-loop");
  const auto [x, y] = StartButtonPoint();
  const std::string start = "tap " + std::to_string(x) + " " + std::to_string(y) + "\n";
  // The continue control stands 520 below the middle of the 1080 x 1920 frame.
  const std::string tapContinue = "tap 540 440\n";
  std::ofstream(data + "/s.txt") << "wait 2.5\ndrag-item 3 slot 33\nwait 0.5\n"
                                 << start << "wait 16\ndump\n"
                                 << tapContinue << "wait 2.5\ndump\n"
                                 << start << "wait 1\ndump\nquit\n";
  auto r =
      RunScrapline("--headless --seed 1 --script '" + data + "/s.txt' --data-dir '" + data + "'");
  fs::remove_all(data);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<nlohmann::json> dumps = scrap::test::JsonLines(r.out);
  ASSERT_EQ(dumps.size(), 3u) << r.out;
  const nlohmann::json& window = dumps[0];
  EXPECT_EQ(window["screen"], "finish");
  ASSERT_TRUE(window["finishWindow"].is_object()) << window.dump();
  EXPECT_EQ(window["finishWindow"]["headline"], "CHECKPOINT REACHED!");
  EXPECT_GT(window["finishWindow"]["money"].get<int>(), 0);
  EXPECT_TRUE(window["finishWindow"]["canContinue"]);
  EXPECT_EQ(window["stage"], 2) << "the level manager has moved on to the next stage";
  const nlohmann::json& garage = dumps[1];
  const int zombies = garage["zombieMoney"].get<int>();
  EXPECT_EQ(garage["screen"], "garage");
  EXPECT_TRUE(garage["finishWindow"].is_null());
  // The window's money, what the zombies on the way paid and the 5 the plank wall paid.
  EXPECT_EQ(garage["money"], window["finishWindow"]["money"].get<int>() + zombies + 5)
      << "credited on the way";
  const nlohmann::json& play = dumps[2];
  EXPECT_EQ(play["screen"], "play");
  EXPECT_EQ(play["stage"], 2);
  EXPECT_TRUE(play["car"]["isMoving"]);
}

}  // namespace
