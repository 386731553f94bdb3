// A long session through the executable: the levels the car leaves behind keep their place in
// the list but nothing under their roots, and nothing else piles up level after level. Stages
// end through the debug command finish-stage (the stage end of a pit stop, the car put there),
// so seven levels, two of them generated, pass in about a minute of game time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "RunExe.h"

namespace fs = std::filesystem;
using scrap::test::MakeTempDir;
using scrap::test::RunScrapline;

namespace {

// Objects that belong to no live level: everything but the content of the active levels and
// the roots of all of them.
int ObjectsOutsideLiveLevels(const nlohmann::json& dump) {
  int n = dump["objects"].get<int>();
  for (const auto& level : dump["levels"]) {
    n -= 1;
    if (level["active"].get<bool>()) n -= level["content"].get<int>();
  }
  return n;
}

TEST(LongSessionTest, LevelsLeftBehindKeepOnlyTheirRootsAndNothingElseGrowsPerLevel) {
  const std::string data = MakeTempDir("long-session");
  std::ostringstream script;
  for (int end = 1; end <= 20; ++end) {
    script << "wait 3\nfinish-stage\n";
    // Stage 2 of levels 4 and 7 just reached: the window has not dealt a card yet, and the
    // level before left three stages ago.
    if (end == 10 || end == 19) script << "frames 1\ndump\n";
  }
  script << "wait 4\ndump\nquit\n";
  std::ofstream(data + "/s.txt") << script.str();
  auto r = RunScrapline("--headless --seed 1 --frames 6000 --script '" + data + "/s.txt' " +
                        "--data-dir '" + data + "'");
  fs::remove_all(data);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<nlohmann::json> dumps;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object() && j.contains("levels")) dumps.push_back(j);
  }
  ASSERT_EQ(dumps.size(), 3u) << r.out;
  EXPECT_EQ(dumps[0]["level"], 4);
  EXPECT_EQ(dumps[1]["level"], 7);

  const nlohmann::json& last = dumps[2];
  ASSERT_EQ(last["level"], 7);
  ASSERT_EQ(last["stage"], 3);
  ASSERT_EQ(last["levels"].size(), 8u) << "levels 1 to 8: the ones left behind stay listed";
  for (const auto& level : last["levels"]) {
    const int index = level["index"].get<int>();
    if (index < 7) {
      EXPECT_FALSE(level["active"].get<bool>()) << level.dump();
      EXPECT_EQ(level["content"], 0)
          << "roads, meshes, navigation and stage objects released: " << level.dump();
    } else {
      EXPECT_TRUE(level["active"].get<bool>()) << level.dump();
      EXPECT_GT(level["content"].get<int>(), 0) << level.dump();
    }
  }
  EXPECT_EQ(ObjectsOutsideLiveLevels(dumps[1]), ObjectsOutsideLiveLevels(dumps[0]))
      << "three more levels played, the rest of the scene the same";
}

}  // namespace
