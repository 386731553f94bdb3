// Zombies in the real game: they wake when the camera sees them, walk at the car, attack a car
// that stands still, are gone after a restart, and what they pay shows at the stage's end.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "GarageSaves.h"
#include "RunExe.h"
#include "SavedSettings.h"

namespace fs = std::filesystem;
using scrap::test::RunScrapline;

namespace {

float PartsHitPoints(const nlohmann::json& dump) {
  float sum = 0;
  for (const auto& p : dump["car"]["parts"]) sum += p["hitPoints"].get<float>();
  return sum;
}

bool AnyIn(const nlohmann::json& dump, const std::string& state) {
  for (const auto& z : dump["zombies"]) {
    if (z["state"] == state) return true;
  }
  return false;
}

// The first-run car has no engine: it stays at the start, where the first pack of runners
// sees it, runs at it and beats on it. Only the attack's blow (twice a runner's 3) takes hit
// points off a car that does not move. A restart takes every zombie back.
TEST(ZombieSessionTest, ZombiesRunAtAStoppedCarAttackItAndAreGoneAfterARestart) {
  const std::string data = scrap::test::MakeTempDir("zombies-attack");
  std::ostringstream script;
  script << "wait 1\nstart\n";
  for (int i = 0; i < 10; ++i) script << "wait 0.5\ndump\n";
  script << "restart\nwait 1\ndump\nquit\n";
  std::ofstream(data + "/s.txt") << script.str();
  auto r =
      RunScrapline("--headless --seed 1 --script '" + data + "/s.txt' --data-dir '" + data + "'");
  fs::remove_all(data);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<nlohmann::json> dumps = scrap::test::JsonLines(r.out);
  ASSERT_EQ(dumps.size(), 11u) << r.out;
  const float full = PartsHitPoints(dumps[0]);
  bool moving = false, attacking = false;
  for (size_t i = 0; i < 10; ++i) {
    ASSERT_TRUE(dumps[i]["zombies"].is_array()) << dumps[i].dump();
    moving |= AnyIn(dumps[i], "Moving");
    attacking |= AnyIn(dumps[i], "Attacking");
    for (const auto& z : dumps[i]["zombies"]) {
      EXPECT_TRUE(z.contains("hp") && z.contains("position") && z.contains("exploding"));
    }
  }
  EXPECT_TRUE(moving);
  EXPECT_TRUE(attacking);
  const float lost = full - PartsHitPoints(dumps[9]);
  EXPECT_GE(lost, 6.0f);
  EXPECT_NEAR(std::fmod(lost, 6.0f), 0.0f, 1e-3f) << lost;
  EXPECT_EQ(dumps[9]["pool"].value("Zombie_Runner", 0), 2) << dumps[9].dump();
  // After the restart no zombie is out.
  EXPECT_TRUE(dumps[10]["zombies"].empty()) << dumps[10]["zombies"].dump();
  for (auto& [name, count] : dumps[10]["pool"].items()) {
    EXPECT_EQ(name.rfind("Zombie_", 0), std::string::npos) << name << " " << count;
  }
}

// Autoplay wins the first stage with the first engine; the money at the stage's end is the
// finish window's reward plus what the zombies killed on the way paid (their running total on
// the stage-end line).
TEST(ZombieSessionTest, TheStageEndsMoneyIsTheRewardPlusWhatTheZombiesPaid) {
  const std::string data = scrap::test::MakeTempDir("zombies-money");
  scrap::test::SeedEngineOnTheCar(data);
  auto r = RunScrapline("--headless --autoplay --stages 1 --seconds 60 --seed 3 --data-dir '" +
                        data + "'");
  std::ifstream log(data + "/scrapline.log");
  std::stringstream text;
  text << log.rdbuf();
  fs::remove_all(data);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<nlohmann::json> ends = scrap::test::JsonLines(r.out);
  ASSERT_EQ(ends.size(), 1u) << r.out;
  EXPECT_EQ(ends[0]["result"], "win");
  const int paid = scrap::test::ZombieMoney(ends);
  EXPECT_GT(paid, 0) << "zombies died on the way";
  EXPECT_EQ(text.str().find(" died, reward "), std::string::npos) << "no log line per death";
  // What the stage paid besides its reward: the zombies, and the walls the car broke.
  EXPECT_EQ(ends[0]["money"].get<int>() - ends[0]["reward"].get<int>(),
            paid + ends[0].value("wallMoney", 0));
}

}  // namespace
