#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include <cstdint>
#include <vector>

#include "GarageSaves.h"
#include "RunExe.h"
#include "game/core/StoredPrefs.h"
#include "SavedSettings.h"

namespace fs = std::filesystem;
using scrap::test::MakeTempDir;
using scrap::test::RunScrapline;

namespace {

class AppTest : public ::testing::Test {
 protected:
  AppTest() : data(MakeTempDir("data")) {}
  ~AppTest() override { fs::remove_all(data); }
  std::string Quote(const std::string& s) { return "'" + s + "'"; }
  std::string WriteFile(const std::string& name, const std::string& text) {
    std::string path = data + "/" + name;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
    return path;
  }
  std::string data;
};

TEST_F(AppTest, BadFlagsPrintUsageAndExit2) {
  for (const char* args :
       {"--bogus", "--frames", "--frames ten", "--seconds -1", "--seed x", "--data-dir ''"}) {
    auto r = RunScrapline(args);
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_NE(r.err.find("usage: scrapline"), std::string::npos) << args;
  }
  auto help = RunScrapline("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
  auto version = RunScrapline("--version");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("scrapline ", 0), 0u);
}

TEST_F(AppTest, HeadlessRunEndsAfterItsFramesAndLogsToTheDataFolder) {
  auto r = RunScrapline("--headless --frames 600 --seed 1 --data-dir " + Quote(data));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::ifstream log(data + "/scrapline.log");
  std::stringstream ss;
  ss << log.rdbuf();
  EXPECT_NE(ss.str().find("stopping after frame 600"), std::string::npos) << ss.str();
  EXPECT_TRUE(fs::exists(data + "/settings.db"));
  // The schema the saved game relies on, read back with the sqlite3 shell's own library.
  std::string schema = data + "/schema.txt";
  std::string cmd = "sqlite3 '" + data + "/settings.db' .schema > '" + schema + "' 2>&1";
  if (std::system(cmd.c_str()) == 0) {
    std::ifstream in(schema);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("CREATE TABLE settings(key TEXT PRIMARY KEY, type TEXT NOT NULL "
                              "CHECK (type IN ('int','float','string')), value NOT NULL)"),
              std::string::npos)
        << text.str();
  }
}

TEST_F(AppTest, ScriptDumpsStateAndSlowMotionKeyWorks) {
  std::string script = WriteFile("s.txt",
                                 "# slow motion on and off\n"
                                 "dump\n"
                                 "key Y\n"
                                 "dump\n"
                                 "wait 0.5\n"
                                 "key Y\n"
                                 "dump\n"
                                 "quit\n"
                                 "dump\n");
  auto r = RunScrapline("--headless --script " + Quote(script) + " --data-dir " + Quote(data));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::istringstream lines(r.out);
  std::vector<nlohmann::json> dumps;
  for (std::string line; std::getline(lines, line);) dumps.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(dumps.size(), 3u) << "nothing runs after quit";
  EXPECT_EQ(dumps[0]["frame"], 0);
  EXPECT_FLOAT_EQ(dumps[0]["timeScale"].get<float>(), 1.0f);
  EXPECT_FLOAT_EQ(dumps[1]["timeScale"].get<float>(), 0.1f);
  EXPECT_FLOAT_EQ(dumps[1]["fixedDeltaTime"].get<float>(), 0.002f);
  EXPECT_EQ(dumps[1]["frame"], 1);
  EXPECT_EQ(dumps[2]["frame"], 32);  // 30 frames of waiting, then the second key press
  EXPECT_FLOAT_EQ(dumps[2]["timeScale"].get<float>(), 1.0f);
  EXPECT_FLOAT_EQ(dumps[2]["fixedDeltaTime"].get<float>(), 0.02f);
}

TEST_F(AppTest, BadScriptLineStopsWithFileLineAndReason) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {{"wait 1\nfly 3\n", ":2: unknown command \"fly\""},
                        {"key NoSuchKey\n", ":1: key needs a key name"},
                        {"wait soon\n", ":1: wait needs SECONDS"},
                        {"dump now\n", ":1: dump takes no arguments"}};
  for (const Case& c : cases) {
    std::string script = WriteFile("bad.txt", c.text);
    auto r = RunScrapline("--headless --script " + Quote(script) + " --data-dir " + Quote(data));
    EXPECT_EQ(r.exitCode, 2) << c.text;
    EXPECT_NE(r.err.find(script + c.expected), std::string::npos) << r.err;
  }
  auto missing = RunScrapline("--headless --script /nonexistent/s.txt --data-dir " + Quote(data));
  EXPECT_EQ(missing.exitCode, 2);
}

TEST_F(AppTest, ContentWithAnUnknownFieldExits1NamingFileAndField) {
  std::string content = data + "/content";
  fs::copy(SCRAPLINE_SOURCE_CONTENT, content, fs::copy_options::recursive);
  WriteFile(
      "content/templates/broken.json",
      R"({"name": "Broken", "components": [{"type": "TimeManager", "baseFixedTimescale": 0.02}]})");
  auto r = RunScrapline("--headless --frames 10 --content " + Quote(content) + " --data-dir " +
                        Quote(data));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("templates/broken.json"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("baseFixedTimescale"), std::string::npos) << r.err;
}

TEST_F(AppTest, WindowedRunRendersOffscreenWithoutADisplay) {
  auto r = RunScrapline("--frames 5 --data-dir " + Quote(data));
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

}  // namespace

namespace {

// A player who finished the tutorial before and holds no engine: nothing pushes the car.
TEST(AutoplayTest, ACarWithoutAnEngineStallsAndIsReportedLostThenRestarted) {
  std::string data = scrap::test::MakeTempDir("autoplay");
  std::ofstream(data + "/first.txt") << "wait 0.5\nquit\n";
  ASSERT_EQ(scrap::test::RunScrapline("--headless --script '" + data + "/first.txt' --data-dir '" +
                                      data + "'")
                .exitCode,
            0);
  const std::string db = data + "/settings.db";
  std::vector<int32_t> inventory =
      scrap::StoredPrefs::DecodeIntArray("InventoryItems", scrap::test::ReadSetting(db, "InventoryItems"));
  constexpr size_t kEngine = 3;
  ASSERT_GT(inventory.size(), kEngine);
  inventory[kEngine] = 0;
  scrap::test::WriteSetting(db, "InventoryItems", scrap::StoredPrefs::EncodeIntArray(inventory));
  scrap::test::StoreInt(db, "TutorialCompleted", 1);
  auto r = scrap::test::RunScrapline(
      "--headless --autoplay --stages 2 --seed 1 --seconds 60 --data-dir '" + data + "'");
  fs::remove_all(data);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::istringstream lines(r.out);
  std::vector<nlohmann::json> ends;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] == '{') ends.push_back(nlohmann::json::parse(line));
  }
  ASSERT_EQ(ends.size(), 2u) << r.out;
  for (const auto& e : ends) {
    EXPECT_EQ(e["event"], "stage_end");
    EXPECT_EQ(e["level"], 1);
    EXPECT_EQ(e["stage"], 1);
    EXPECT_EQ(e["result"], "lose");
    // The line tells why: the car stalled at its start pit stop (the runners there jostle it,
    // so the stall check's five seconds may start late), its cabin core still on.
    const nlohmann::json& loss = e["loss"];
    EXPECT_EQ(loss["end"]["cause"], "stall") << e.dump();
    EXPECT_NEAR(loss["end"]["at"].get<double>(), 0.0, 0.05);
    EXPECT_GT(loss["end"]["t"].get<double>(), 5.0);
    const auto& left = loss["end"]["partsLeft"];
    EXPECT_NE(std::find(left.begin(), left.end(), "CabinCore"), left.end());
  }
  EXPECT_GT(ends[0]["sim_time"].get<double>(), 5.0) << "the stall takes over 5 s";
  EXPECT_GT(ends[1]["sim_time"].get<double>(), ends[0]["sim_time"].get<double>());
}

TEST(AutoplayTest, StagesNeedsAPositiveCount) {
  EXPECT_EQ(scrap::test::RunScrapline("--headless --autoplay --stages 0").exitCode, 2);
}

}  // namespace

namespace {

using scrap::test::ReadSetting;

// What upgrading the item (asset name) costs, from the shipped item table.
int UpgradeCost(const std::string& item) {
  std::ifstream in(std::string(SCRAPLINE_SOURCE_CONTENT) + "/generated/items/items.json");
  const nlohmann::json table = nlohmann::json::parse(in, nullptr, false);
  if (!table.is_object()) return 0;
  for (const auto& row : table["items"]) {
    if (row.value("name", "") == item) return row.value("upgradeCost", 0);
  }
  ADD_FAILURE() << "no item " << item;
  return 0;
}

// A fresh data folder whose saved car carries the first engine (the first-run car has none),
// dragged from the inventory onto the block left of the cabin as a player does.
void FreshDataWithAnEngine(const std::string& data) {
  scrap::test::SeedEngineOnTheCar(data);
}

TEST(AutoplayTest, ACarWithAnEngineWinsTheFirstLevel) {
  std::string data = scrap::test::MakeTempDir("autoplay-engine");
  const std::string db = data + "/settings.db";
  FreshDataWithAnEngine(data);

  // The three stages take about 50 simulated seconds; the cap ends a car that stops winning.
  auto r = scrap::test::RunScrapline(
      "--headless --autoplay --stages 3 --seconds 100 --seed 1 --data-dir '" + data + "'");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::istringstream lines(r.out);
  std::vector<nlohmann::json> ends;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] == '{') ends.push_back(nlohmann::json::parse(line));
  }
  ASSERT_EQ(ends.size(), 3u) << r.out;
  for (size_t i = 0; i < ends.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ends[i]["level"], 1);
    EXPECT_EQ(ends[i]["stage"], 1 + static_cast<int>(i));
    EXPECT_EQ(ends[i]["result"], "win");
  }
  EXPECT_EQ(ReadSetting(db, "Level"), "2");
  EXPECT_EQ(ReadSetting(db, "Stage"), "1");
  // Every finish window's money is credited, so is every zombie's and every broken wall's, and
  // every upgrade bought is paid: the balance is the rewards shown plus what the zombies and
  // walls paid, less the upgrades' costs.
  int rewards = 0, spent = 0;
  for (const auto& e : ends) {
    rewards += e.value("reward", 0);
    for (const auto& item : e["upgraded"]) spent += UpgradeCost(item.get<std::string>());
  }
  EXPECT_GT(rewards, 0);
  const int zombies = scrap::test::ZombieMoney(ends);
  EXPECT_GT(zombies, 0);
  const int walls = ends.back().value("wallMoney", 0);
  EXPECT_GT(walls, 0) << "level 1's first wall pays";
  const int balance = rewards + zombies + walls - spent;
  EXPECT_EQ(ReadSetting(db, "Money"), std::to_string(balance));
  EXPECT_EQ(ends.back()["money"], balance);
  fs::remove_all(data);
}

}  // namespace

namespace {

// A new player from a fresh data folder, played by the autoplay as a player would: the engine
// lesson installs the engine (the first car has none), the later lessons and rewards build the
// car up, and levels 1 to 3 are won without a single loss (the balance goal for a player who
// follows the tutorial). How later levels go is the balance report's business (scripts/balance).
TEST(AutoplayTest, AFreshPlayerFollowsTheTutorialAndWinsTheFirstThreeLevels) {
  std::string data = scrap::test::MakeTempDir("autoplay-fresh");
  // Eleven stage ends take about 260 simulated seconds; the cap ends a car that stops ending
  // stages. The longest run of the suite: its wall-clock limit stays under the test runner's.
  auto r = scrap::test::RunScrapline(
      "--headless --autoplay --stages 11 --seconds 330 --seed 1 --data-dir '" + data + "'", 280);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<nlohmann::json> ends = scrap::test::JsonLines(r.out);
  ASSERT_GE(ends.size(), 9u) << r.out;
  const auto& installed = ends[0]["installed"];
  EXPECT_NE(std::find(installed.begin(), installed.end(), "Engine_1"), installed.end())
      << "the engine lesson put the engine on: " << ends[0].dump();
  bool thirdLevelWon = false;
  for (const auto& e : ends) {
    if (e["level"].get<int>() <= 3) {
      EXPECT_EQ(e["result"], "win") << e.dump();
    }
    if (e["level"] == 3 && e["stage"] == 3 && e["result"] == "win") thirdLevelWon = true;
  }
  EXPECT_TRUE(thirdLevelWon) << r.out;
  EXPECT_EQ(ReadSetting(data + "/settings.db", "Money"),
            std::to_string(ends.back()["money"].get<int>()));
  fs::remove_all(data);
}


// The comparison player of the balance report: it follows every lesson, the upgrade lesson
// included (the start button waits for it), and buys nothing else, though the money is there.
TEST(AutoplayTest, APlayerWhoNeverUpgradesBuysOnlyTheLessonsUpgrade) {
  std::string data = scrap::test::MakeTempDir("autoplay-no-upgrades");
  auto r = scrap::test::RunScrapline("--headless --autoplay --no-upgrades --stages 6 --seconds 180 "
                                     "--seed 1 --data-dir '" + data + "'", 200);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<nlohmann::json> ends = scrap::test::JsonLines(r.out);
  ASSERT_EQ(ends.size(), 6u) << r.out;
  std::vector<std::string> bought;
  for (const auto& e : ends) {
    for (const auto& item : e["upgraded"]) bought.push_back(item.get<std::string>());
  }
  EXPECT_EQ(bought, std::vector<std::string>{"Bumper_1"}) << "the lesson's bumper only";
  EXPECT_GE(ends.back()["money"].get<int>(), UpgradeCost("Engine_1"))
      << "an engine upgrade was affordable and left alone";
  fs::remove_all(data);
}

}  // namespace
