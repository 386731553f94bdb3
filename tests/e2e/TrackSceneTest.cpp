// The track development scene through the executable: --scene loads it, the endless road keeps
// being laid ahead of the cart, and the hill slider answers a finger.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "RunExe.h"

namespace fs = std::filesystem;
using scrap::test::MakeTempDir;
using scrap::test::RunScrapline;

namespace {

class TrackSceneTest : public ::testing::Test {
 protected:
  TrackSceneTest() : data(MakeTempDir("track")) {}
  ~TrackSceneTest() override { fs::remove_all(data); }
  std::string Quote(const std::string& s) { return "'" + s + "'"; }
  std::string data;
};

// The development scene's ballistics launcher answers key T: one launch per press, logged
// with its velocity; nothing without the key.
TEST_F(TrackSceneTest, KeyTLaunchesTheBallisticsShotOncePerPress) {
  const std::string script = data + "/keys.txt";
  std::ofstream(script) << "frames 30\nkey T\nframes 30\nkey T\nframes 30\nquit\n";
  auto r = RunScrapline("--headless --scene track --seed 3 --data-dir " + Quote(data) +
                        " --script " + Quote(script));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::ifstream log(data + "/scrapline.log");
  std::string line;
  int launches = 0;
  while (std::getline(log, line)) {
    if (line.find("ballistics test: launch velocity (") != std::string::npos) ++launches;
  }
  EXPECT_EQ(launches, 2);
}

TEST_F(TrackSceneTest, TheRoadGoesOnAheadOfTheCartAndTheSliderFlattensIt) {
  const std::string script = data + "/track.txt";
  // The slider spans x 120 to 960 at height 200 of the reference frame; dragging it past its
  // left end sets the hills to 0.
  std::ofstream(script) << "frames 240\n"
                           "dump\n"
                           "drag 540 200 60 200 0.2\n"
                           "frames 600\n"
                           "dump\n"
                           "quit\n";
  auto r = RunScrapline("--headless --scene track --frames 1200 --seed 3 --data-dir " +
                        Quote(data) + " --script " + Quote(script));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::istringstream lines(r.out);
  std::vector<nlohmann::json> dumps;
  for (std::string line; std::getline(lines, line);) dumps.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(dumps.size(), 2u) << r.out;
  const nlohmann::json& before = dumps[0]["track"];
  const nlohmann::json& after = dumps[1]["track"];
  EXPECT_FLOAT_EQ(before["hills"].get<float>(), 5.0f);
  EXPECT_EQ(before["text"], "Track hills: 5");
  EXPECT_GE(before["laid"].get<int>(), 1);
  EXPECT_EQ(after["hills"], 0);
  EXPECT_EQ(after["text"], "Track hills: 0");
  EXPECT_GT(after["laid"].get<int>(), before["laid"].get<int>()) << "the road keeps coming";
  // The road is laid well ahead of the cart: at least the back half of a segment of seven
  // steps of 8 or more.
  for (const nlohmann::json& d : dumps) {
    const float ahead =
        d["track"]["current"]["to"][2].get<float>() - d["track"]["cartZ"].get<float>();
    EXPECT_GT(ahead, 20.0f);
  }
  // Laid after the slider went to 0: a flat segment at the height it starts from.
  EXPECT_EQ(after["current"]["from"][1], after["current"]["to"][1]);
}

TEST_F(TrackSceneTest, AnUnknownOrMalformedSceneNameIsAUsageError) {
  struct Case {
    const char* name;
    const char* says;
  };
  for (Case c : {Case{"nosuchscene", "no scene \"nosuchscene\""},
                 Case{"../scenes/main", "--scene needs a scene name"}, Case{"''", "needs"}}) {
    auto r = RunScrapline(std::string("--headless --frames 1 --scene ") + c.name + " --data-dir " +
                          Quote(data));
    EXPECT_EQ(r.exitCode, 2) << c.name;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage: scrapline"), std::string::npos) << c.name;
  }
}

}  // namespace
