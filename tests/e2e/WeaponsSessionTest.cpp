// Weapons and their buttons in the real game: modules installed by dragging them from the
// inventory, pressed through the play screen's ability buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "RunExe.h"
#include "SavedSettings.h"

namespace fs = std::filesystem;
using scrap::test::RunScrapline;

namespace {

// The first-run car with its engine on 33, then the script's own lines.
std::vector<nlohmann::json> Session(const std::string& tag, const std::string& lines) {
  // The caller's lines go between the fixed opening and the quit, so they must end with a newline
  // or the quit would join their last command.
  const std::string data = scrap::test::MakeTempDir(tag);
  std::ofstream(data + "/s.txt") << "wait 0.5\ndrag-item 3 slot 33\nwait 0.3\n"
                                 << lines << "quit\n";
  auto r =
      RunScrapline("--headless --seed 3 --script '" + data + "/s.txt' --data-dir '" + data + "'");
  // The output is already held in r, so the folder can go before the checks and a failed run
  // leaves nothing behind.
  fs::remove_all(data);
  // An ASSERT can't be used in a function that returns a value, so a failed run is noted here and
  // its output is still parsed; the callers' count of dumps then stops the test.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return scrap::test::JsonLines(r.out);
}

// Finds the button's entry by its type. The reference points into dump, which must outlive it;
// when no entry matches it is a static null, and reading a field of that const null throws.
const nlohmann::json& Ability(const nlohmann::json& dump, const std::string& type) {
  for (const nlohmann::json& a : dump["abilities"]) {
    if (a["type"] == type) return a;
  }
  static const nlohmann::json none;
  return none;
}

TEST(WeaponsSessionTest, ThreeMissilePressesEmptyTheLoadWhichRefillsAfterTheCooldown) {
  // One press lasts 0.2 s in the script, so the three together take 0.6 s before the second dump.
  const std::string press = "press-ability Missile\nrelease-ability Missile\nwait 0.2\n";
  std::vector<nlohmann::json> dumps =
      Session("missiles", "add-item 26 1\ndrag-item 26 slot 13\nwait 0.4\nstart\nwait 1.5\ndump\n" +
                              press + press + press + "dump\nwait 6.5\ndump\n");
  ASSERT_EQ(dumps.size(), 3u);
  const nlohmann::json& ready = Ability(dumps[0], "Missile");
  // Checked before any field is read, so a missing button prints the list of abilities instead of
  // throwing.
  ASSERT_TRUE(ready.is_object()) << dumps[0]["abilities"].dump();
  EXPECT_TRUE(ready["linked"]);
  EXPECT_EQ(ready["ammo"], 3);
  EXPECT_EQ(dumps[0]["projectiles"], 3) << "three missiles wait in their slots";
  const nlohmann::json& empty = Ability(dumps[1], "Missile");
  EXPECT_EQ(empty["ammo"], 0);
  EXPECT_TRUE(empty["cooling"]);
  // This car carries no turret, yet the list still has a Turret entry, marked as not linked.
  EXPECT_FALSE(Ability(dumps[1], "Turret")["linked"]);
  const nlohmann::json& refilled = Ability(dumps[2], "Missile");
  EXPECT_EQ(refilled["ammo"], 3);
  EXPECT_FALSE(refilled["cooling"]);
  // Waiting missiles count as projectiles too, so one still in flight here would push the number
  // above 3.
  EXPECT_EQ(dumps[2]["projectiles"], 3) << "re-armed; the launched ones are gone";
  // Heard: the three launches, then the missiles going up.
  EXPECT_EQ(dumps[1]["audio"]["playing"].value("missile_launch", 0), 3) << dumps[1]["audio"];
  EXPECT_GT(dumps[2]["audio"]["playing"].value("explosion", 0), 0) << dumps[2]["audio"];
}

TEST(WeaponsSessionTest, AHeldTurretFiresAndALostTurretDarkensItsButtonUntilTheRestart) {
  std::vector<nlohmann::json> dumps =
      Session("turret",
              "add-item 20 1\ndrag-item 20 slot 36\nwait 0.4\nstart\nwait 1.5\ndump\n"
              "press-ability Turret\nwait 0.5\ndump\nrelease-ability Turret\nwait 0.2\n"
              "blowup\nwait 2\ndump\nrestart\nwait 1\ndump\n");
  ASSERT_EQ(dumps.size(), 4u);
  EXPECT_EQ(Ability(dumps[0], "Turret")["ammo"], 30);
  EXPECT_FALSE(Ability(dumps[0], "Turret")["dark"]);
  // Half a second of holding must use 1 to 9 of the 30 rounds: some shots, but not the whole load
  // at once.
  const int left = Ability(dumps[1], "Turret")["ammo"];
  EXPECT_LT(left, 30) << "held: it fires";
  EXPECT_GT(left, 20);
  EXPECT_GT(dumps[1]["projectiles"], 0);
  EXPECT_TRUE(Ability(dumps[2], "Turret")["dark"]) << "the turret went with the car";
  const nlohmann::json& after = Ability(dumps[3], "Turret");
  EXPECT_FALSE(after["dark"]);
  EXPECT_EQ(after["ammo"], 30);
  EXPECT_TRUE(after["linked"]);
}

// A held turret on the first car shoots the walkers standing ahead on level 1's road: they lose
// health and die while still well ahead of the car, the money rises by their rewards, and no car
// part loses a hit point meanwhile, so nothing but the turret reached them.
TEST(WeaponsSessionTest, AHeldTurretKillsTheZombiesAheadWithoutTouchingThem) {
  // The button stays down through all nine dumps, the first 0.5 s into the hold and the last 4 s
  // later; the release comes after them.
  std::string lines = "add-item 20 1\ndrag-item 20 slot 36\nwait 0.4\nstart\nwait 1.5\n"
                      "press-ability Turret\nwait 0.5\ndump\n";
  for (int i = 0; i < 8; ++i) lines += "wait 0.5\ndump\n";
  std::vector<nlohmann::json> dumps = Session("turret-kills", lines + "release-ability Turret\n");
  ASSERT_EQ(dumps.size(), 9u);
  // Sums only the active parts, so a part knocked off lowers the total just as damage does. With
  // nothing touched, the same numbers are added in the same order and the exact comparison holds.
  auto partsHp = [](const nlohmann::json& d) {
    double hp = 0;
    for (const auto& p : d["car"]["parts"]) {
      if (p["active"]) hp += p["hitPoints"].get<double>();
    }
    return hp;
  };
  bool hurtAhead = false;
  for (const auto& d : dumps) {
    const double carZ = d["car"]["position"][2].get<double>();
    for (const auto& z : d["zombies"]) {
      // Both conditions must hold for one zombie in one dump: a hurt zombie 3 units ahead doesn't
      // count, since the car might have reached it.
      if (z["position"][2].get<double>() - carZ > 5.0 && z["hp"].get<double>() < 12.0)
        hurtAhead = true;
    }
  }
  EXPECT_TRUE(hurtAhead) << "a zombie well ahead of the car lost health";
  // Only kills after the first dump count, as its money is the starting point.
  EXPECT_GT(dumps.back()["money"].get<int>(), dumps.front()["money"].get<int>())
      << "the turret's kills paid";
  EXPECT_EQ(partsHp(dumps.back()), partsHp(dumps.front())) << "no car part was touched";
  EXPECT_LT(Ability(dumps.back(), "Turret")["ammo"].get<int>(), 30);
  // Heard over the drive: the turret's shots, the hits and the zombies bursting.
  std::map<std::string, int> heard;
  // Counts are added up over the dumps because a sound may show in only some of them; one never
  // heard reads as 0 from the map and fails the check below.
  for (const auto& d : dumps) {
    for (const auto& [name, count] : d["audio"]["playing"].items()) heard[name] += count.get<int>();
  }
  for (const char* sound : {"shot_turret", "zombie_hit", "zombie_burst"})
    EXPECT_GT(heard[sound], 0) << sound;
}

TEST(WeaponsSessionTest, AbilityCommandsRefuseUnknownTypesAndMissingButtons) {
  const std::string data = scrap::test::MakeTempDir("ability-bad");
  // The first script names a type that doesn't exist, the second a real type for which this car
  // has no button; each must be refused with its own message.
  std::ofstream(data + "/a.txt") << "wait 0.2\npress-ability Laser\nquit\n";
  std::ofstream(data + "/b.txt") << "wait 0.2\npress-ability Missile\nquit\n";
  auto a = RunScrapline("--headless --script '" + data + "/a.txt' --data-dir '" + data + "'");
  auto b = RunScrapline("--headless --script '" + data + "/b.txt' --data-dir '" + data + "'");
  fs::remove_all(data);
  EXPECT_NE(a.exitCode, 0);
  EXPECT_NE(a.err.find("Turret, Gun, Blaster, Missile"), std::string::npos) << a.err;
  EXPECT_NE(b.exitCode, 0);
  EXPECT_NE(b.err.find("no Missile button"), std::string::npos) << b.err;
}

}  // namespace
