/*
 * Restarts the executable on one data folder and compares the garage it dumps, first with an
 * untouched save and then with a damaged loadout row. Both tests need an initial run to write the
 * save, and the fixture gives each its own folder and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "RunExe.h"
#include "SavedSettings.h"

namespace fs = std::filesystem;
using scrap::test::MakeTempDir;
using scrap::test::RunScrapline;

namespace {

// Runs the game headless for a second and returns its garage dump.
nlohmann::json GarageAfterOneSecond(const std::string& data, std::string* err = nullptr) {
  std::string script = data + "/dump.txt";
  std::ofstream(script) << "wait 1\ndump\nquit\n";
  auto r = RunScrapline("--headless --seed 1 --script '" + script + "' --data-dir '" + data + "'");
  if (err) *err = r.err;
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  std::getline(lines, line);
  // Parsing without exceptions turns empty or broken output into a discarded value.
  // contains("garage") is false for it, so the callers' assertions fail instead of the test
  // throwing.
  return nlohmann::json::parse(line, nullptr, false);
}

class LoadoutPersistenceTest : public ::testing::Test {
 protected:
  LoadoutPersistenceTest() : data(MakeTempDir("loadout")) {}
  ~LoadoutPersistenceTest() override { fs::remove_all(data); }
  std::string data;
};

TEST_F(LoadoutPersistenceTest, FirstRunLoadoutAndMasksComeBackAfterARestart) {
  nlohmann::json first = GarageAfterOneSecond(data);
  ASSERT_TRUE(first.contains("garage"));
  const nlohmann::json& g = first["garage"];
  EXPECT_EQ(g["coreSlot"], 24);
  EXPECT_TRUE(g["disconnected"].empty());
  EXPECT_EQ(g["masks"][24], 0) << "the core covers its cells";
  EXPECT_EQ(g["masks"][25], 0);
  // The same folder is used again, so this run loads what the first one saved.
  nlohmann::json second = GarageAfterOneSecond(data);
  EXPECT_EQ(second["garage"]["modules"], g["modules"]);
  EXPECT_EQ(second["garage"]["masks"], g["masks"]);
}

TEST_F(LoadoutPersistenceTest, CorruptLoadoutLoadsEmptyAndKeepsTheRestOfTheSave) {
  GarageAfterOneSecond(data);  // writes the first-run save
  const std::string db = data + "/settings.db";
  struct Case {
    const char* text;
    const char* log;
  };
  // Each text is paired with the message expected on stderr for it. The cases share one folder,
  // and each overwrites the row before its own run, so none depends on what the previous run left
  // there.
  for (Case c : {Case{"%%%not base64%%%", "is not valid Base64"},
                 Case{"AgEAAAA=", "ModulesInserted is not a Int32 array"},
                 Case{"AQEAAA==", "Corrupt preference file for ModulesInserted"}}) {
    scrap::test::WriteSetting(db, "ModulesInserted", c.text);
    // Filled with the run's stderr, where the load message is looked for.
    std::string err;
    nlohmann::json after = GarageAfterOneSecond(data, &err);
    EXPECT_NE(err.find(c.log), std::string::npos) << err;
    ASSERT_TRUE(after.contains("garage"));
    EXPECT_EQ(after["garage"]["coreSlot"], 24) << "the core still loads";
    // The core has its own setting and still counts as one module, so a size of 1 means nothing
    // came from the damaged array.
    EXPECT_EQ(after["garage"]["modules"].size(), 1u) << "only the core: the loadout reads empty";
    EXPECT_EQ(after["level"], 1);
  }
}

}  // namespace
