/*
 * Checks how SaveManager::LoadData treats the settings store for a missing, an outdated and the
 * current "Version", what a second MainManager in one scene does, and how content fills a
 * MainManager's first-run values from a named file. The fixture's MainManager carries the defaults
 * in its fields, and LoadData copies them into the store after a wipe. The content test needs no
 * fixture: it writes small JSON files to a temporary folder and builds a staged object from them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "game/core/MainManager.h"
#include "game/core/SaveManager.h"
#include "game/core/StoredPrefs.h"
#include "platform/Engine.h"

using namespace scrap;

namespace {

// The manager's fields are filled while its object is still staged, so they are in place before
// activation. The scene owns the manager; main only points to it.
class SaveManagerTest : public ::testing::Test {
 protected:
  SaveManagerTest() {
    scene.AddSubsystem<SettingsStore>();  // memory only
    GameObject* go = scene.CreateStaged("Main");
    main = go->AddComponent<MainManager>();
    main->ModulesInserted = "AQEAAAACAAAA";
    main->SideModulesInserted = "AQ==";
    main->InventoryItems = "AQMAAAA=";
    main->CabinSlot = 24;
    scene.Activate(go);
  }
  Scene scene;
  MainManager* main;
};

TEST_F(SaveManagerTest, MissingOrOtherVersionWipesAndWritesFirstRunDefaults) {
  for (bool withOldVersion : {false, true}) {
    // Clears what the previous pass wrote, so the defaults checked below can only come from this
    // pass's load.
    Settings::DeleteAll();
    if (withOldVersion) Settings::SetFloat("Version", 0.24f);
    Settings::SetInt("Money", 500);
    Settings::SetString("ModulesInserted", "AQ==");
    SaveManager::LoadData();
    EXPECT_FLOAT_EQ(Settings::GetFloat("Version"), 0.25f);
    EXPECT_FALSE(Settings::HasKey("Money")) << "the wipe takes everything";
    EXPECT_EQ(Settings::GetString("ModulesInserted"), "AQEAAAACAAAA");
    EXPECT_EQ(Settings::GetString("SideModulesInserted"), "AQ==");
    EXPECT_EQ(Settings::GetString("InventoryItems"), "AQMAAAA=");
    EXPECT_EQ(Settings::GetInt("CabinModuleSlot"), 24);
    // A missing key would also read as false, so the key's presence is checked before its value.
    EXPECT_TRUE(Settings::HasKey("UpgradesUnlocked"));
    EXPECT_FALSE(StoredPrefs::GetBool("UpgradesUnlocked"));
  }
}

TEST_F(SaveManagerTest, CurrentVersionKeepsTheStoreAndDefaultsOnlyFillAFirstRun) {
  Settings::SetFloat("Version", 0.25f);
  Settings::SetInt("Money", 500);
  Settings::SetString("ModulesInserted", "AQ==");  // a loadout, but no inventory key
  SaveManager::LoadData();
  EXPECT_EQ(Settings::GetInt("Money"), 500);
  EXPECT_EQ(Settings::GetString("ModulesInserted"), "AQ==");
  EXPECT_FALSE(Settings::HasKey("InventoryItems")) << "defaults are written only on a first run";
  SaveManager::TutorialCompleted();
  EXPECT_TRUE(StoredPrefs::GetBool("TutorialCompleted"));
}

// The rate is set to 30 first, so the 60 seen afterwards must come from the second manager and not
// from the fixture's. The tick gives the destruction of its object a frame to take effect.
TEST_F(SaveManagerTest, SecondRegistryDestroysItsObjectAndStillSetsTheFrameRate) {
  Time::SetTargetFrameRate(30);
  GameObject* other = scene.CreateObject("Main2");
  other->AddComponent<MainManager>();
  scene.Tick(0.016f);
  EXPECT_EQ(Time::TargetFrameRate(), 60);
  EXPECT_EQ(scene.Find("Main2"), nullptr);
  EXPECT_EQ(MainManager::Instance(), main);
}

// The shipped scene names a generated file for the first-run values; its mistakes stop the load
// with the file and the field, and a scene may not give the values twice.
TEST(FirstRunContentTest, ValuesComeFromTheNamedFileWhoseMistakesNameFileAndField) {
  // The process id keeps test runs going at the same time out of each other's folder.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("scrap-firstrun-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "saves");
  std::filesystem::create_directories(dir / "scenes");
  auto write = [&](const std::string& rel, const std::string& text) {
    std::ofstream(dir / rel) << text;
  };
  const std::string good =
      R"({"CabinSlot": 24, "ModulesInserted": "AQ==", "SideModulesInserted": "AQ==",)"
      R"( "InventoryItems": "AQMAAAA="})";
  struct Case {
    const char* name;
    std::string file;               // saves/FirstRun.json
    std::string fields;             // the MainManager's fields in the scene
    std::string errorFile, needle;  // empty: builds
  };
  const std::string named = R"("firstRun": "saves/FirstRun.json")";
  const Case cases[] = {
      {"good", good, named, "", ""},
      {"missing field", R"({"CabinSlot": 24, "ModulesInserted": "AQ==", "InventoryItems": "AQ=="})",
       named, "saves/FirstRun.json", "missing field \"SideModulesInserted\""},
      {"unknown field", good.substr(0, good.size() - 1) + R"(, "Cabin": 3})", named,
       "saves/FirstRun.json", "\"Cabin\""},
      {"both", good, named + R"(, "CabinSlot": 3)", "scenes/s.json", "not both"},
      {"missing file", good, R"("firstRun": "saves/None.json")", "scenes/s.json",
       "saves/None.json"},
  };
  for (const Case& c : cases) {
    write("saves/FirstRun.json", c.file);
    write("scenes/s.json", R"({"components": [{"type": "MainManager", )" + c.fields + "}]}");
    // Both files are rewritten under the same names for each case, so each gets its own library
    // and scene and nothing loaded for the last case carries over.
    ContentLibrary library(dir);
    Scene scene;
    try {
      GameObject* go = library.GetTemplate("scenes/s.json").BuildStaged(scene, nullptr);
      EXPECT_TRUE(c.needle.empty()) << c.name << ": expected an error";
      auto* main = go->GetComponent<MainManager>();
      EXPECT_EQ(main->CabinSlot, 24) << c.name;
      EXPECT_EQ(main->InventoryItems, "AQMAAAA=") << c.name;
      EXPECT_EQ(main->SideModulesInserted, "AQ==") << c.name;
      scene.DiscardStaged(go);
    } catch (const ContentError& e) {
      // A file that does not exist is blamed on the scene naming it, while a bad field is blamed
      // on the values file itself.
      EXPECT_EQ(e.File(), c.errorFile) << c.name << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.needle), std::string::npos)
          << c.name << ": " << e.what();
      // Searching for an empty needle succeeds at position 0, so the check above cannot catch a
      // good case that throws; this one does.
      EXPECT_FALSE(c.needle.empty()) << c.name << ": " << e.what();
    }
  }
  // The loop uses only EXPECT checks, so a failed one still reaches this cleanup.
  std::filesystem::remove_all(dir);
}

}  // namespace
