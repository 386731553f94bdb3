#include <gtest/gtest.h>

#include "game/core/MainManager.h"
#include "game/core/SaveManager.h"
#include "game/core/StoredPrefs.h"
#include "platform/Engine.h"

using namespace scrap;

namespace {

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

TEST_F(SaveManagerTest, SecondRegistryDestroysItsObjectAndStillSetsTheFrameRate) {
  Time::SetTargetFrameRate(30);
  GameObject* other = scene.CreateObject("Main2");
  other->AddComponent<MainManager>();
  scene.Tick(0.016f);
  EXPECT_EQ(Time::TargetFrameRate(), 60);
  EXPECT_EQ(scene.Find("Main2"), nullptr);
  EXPECT_EQ(MainManager::Instance(), main);
}

}  // namespace
