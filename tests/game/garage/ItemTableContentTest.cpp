// The shipped item table: its upgrade chains, the ids other parts name, the reward names, and
// every item's garage module and car object, placed on the shipped car.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "app/GameServices.h"
#include "e2e/RunExe.h"
#include "game/car/CarController.h"
#include "game/car/CarPart.h"
#include "game/core/MainManager.h"
#include "game/garage/InventoryManager.h"
#include "game/garage/ItemTable.h"
#include "game/garage/Module.h"
#include "game/garage/ModuleSorter.h"
#include "game/garage/Slot.h"
#include "game/garage/SlotManager.h"
#include "game/garage/SlotUtilities.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/UI.h"

namespace fs = std::filesystem;
using namespace scrap;

namespace {

ItemTable LoadTable(ContentLibrary& library) {
  ItemTable table;
  BuildContext ctx;
  ctx.library = &library;
  ctx.file = "scenes/test.json";
  const nlohmann::json path = "generated/items/items.json";
  ContentReader reader(ctx, nlohmann::json::object(), "");
  ContentValue<ItemTable>::Parse(reader, path, table);
  return table;
}

/// The Module component of a garage module template, as written in the file.
const nlohmann::json* ModuleFields(const nlohmann::json& tmpl, const char* type) {
  for (const auto& c : tmpl["components"]) {
    if (c.value("type", "") == type) return &c;
  }
  return nullptr;
}

// Names the reward flow and the unlock keys look up; each must be one item, at level 1.
constexpr const char* kWeaponNames[] = {"Missile Launcher", "Blaster", "Cannon", "Jet Booster",
                                        "Shield Generator"};

TEST(ItemTableContentTest, ChainsIdsAndNamesHoldWhatTheGameRelies) {
  ContentLibrary library(SCRAPLINE_SOURCE_CONTENT);
  const ItemTable table = LoadTable(library);
  ASSERT_GT(table.Count(), 32);

  // Saved loadouts and the first-run defaults use these ids.
  EXPECT_EQ(table.Get(1)->name, "Block_1");
  EXPECT_EQ(table.Get(2)->name, "Wheel_1");
  EXPECT_EQ(table.Get(3)->name, "Engine_1");
  // The missile tutorial's item, and the upgrade tutorial's: an early, cheap, upgradable one.
  EXPECT_EQ(table.Get(26)->itemName, "Missile Launcher");
  EXPECT_EQ(table.Get(26)->Level(), 1);
  const InventoryItemSO* tutor = table.Get(32);
  ASSERT_FALSE(tutor->nextLevelItem.empty());
  EXPECT_FALSE(tutor->isMoney);

  std::map<std::string, std::string> displayOfFamily;
  std::map<std::string, int> levelsOfFamily;
  std::set<std::string> reachedByUpgrade;
  int moneyItems = 0;
  for (int id = 1; id < table.Count(); ++id) {
    const InventoryItemSO& item = *table.Get(id);
    SCOPED_TRACE(item.name);
    ASSERT_GE(item.name.size(), 3u);
    EXPECT_EQ(item.name[item.name.size() - 2], '_') << "family, separator, level digit";
    EXPECT_GE(item.Level(), 1);
    ASSERT_FALSE(item.sprite.empty());
    EXPECT_TRUE(fs::is_regular_file(library.Root() / item.sprite));
    EXPECT_NE(Sprites::Get(item.sprite), nullptr);

    if (item.isMoney) {
      ++moneyItems;
      EXPECT_GT(item.moneyCount, 0);
      EXPECT_FALSE(item.prefab) << "a money reward is no module";
      EXPECT_TRUE(item.nextLevelItem.empty());
      continue;
    }
    // One display name per family, shared by its levels, so lookups by name find level 1.
    auto [it, fresh] = displayOfFamily.emplace(item.Family(), item.itemName);
    if (!fresh) {
      EXPECT_EQ(it->second, item.itemName);
    }
    levelsOfFamily[item.Family()] = std::max(levelsOfFamily[item.Family()], item.Level());

    // The upgrade chain: same family, next level, paid exactly where there is a next level.
    if (item.nextLevelItem.empty()) {
      EXPECT_EQ(item.upgradeCost, 0);
    } else {
      const InventoryItemSO* next = table.Get(table.IdOfName(item.nextLevelItem));
      ASSERT_NE(next, nullptr);
      EXPECT_EQ(next->Family(), item.Family());
      EXPECT_EQ(next->Level(), item.Level() + 1);
      EXPECT_GT(item.upgradeCost, 0);
      if (!next->nextLevelItem.empty()) {
        EXPECT_GT(next->upgradeCost, item.upgradeCost) << "costs rise by level";
      }
      EXPECT_TRUE(reachedByUpgrade.insert(next->name).second) << "one way up to each level";
      if (item.Level() == 1 && &item != tutor) {
        EXPECT_LE(tutor->upgradeCost, item.upgradeCost) << "the tutorial's upgrade is the cheapest";
      }
    }

    // The garage module: a template with a Module that builds a car object, showing the icon.
    ASSERT_TRUE(item.prefab);
    const nlohmann::json& tmpl = item.prefab.Get()->Json();
    const nlohmann::json* module = ModuleFields(tmpl, "Module");
    const nlohmann::json* image = ModuleFields(tmpl, "Image");
    ASSERT_NE(module, nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->value("sprite", ""), item.sprite);
    const std::string car = module->value("prefabToSpawn", "");
    EXPECT_TRUE(car.starts_with("generated/templates/car/")) << car;
    EXPECT_NO_THROW(library.GetTemplate(car));
  }
  EXPECT_GE(moneyItems, 1) << "the reward choice needs a money reward";

  std::set<std::string> displayNames;
  for (const auto& [family, display] : displayOfFamily) {
    EXPECT_TRUE(displayNames.insert(display).second) << display << " names two families";
  }
  // Every level above 1 is reached from the level below; every family starts at level 1.
  for (const auto& [family, top] : levelsOfFamily) {
    SCOPED_TRACE(family);
    EXPECT_NE(table.IdOfName(family + "_1"), 0);
    for (int level = 2; level <= top; ++level) {
      EXPECT_TRUE(reachedByUpgrade.count(family + "_" + std::to_string(level)));
    }
  }
  for (const char* name : kWeaponNames) {
    SCOPED_TRACE(name);
    int atLevel1 = 0;
    for (const InventoryItemSO& item : table.Items())
      atLevel1 += item.itemName == name && item.Level() == 1;
    EXPECT_EQ(atLevel1, 1);
    ASSERT_NE(table.GetByItemName(name), nullptr);
    EXPECT_EQ(table.GetByItemName(name)->Level(), 1) << "the reward hands out the first level";
  }
}

// Where the first-run car offers each mount type: the cab on 24-25 over the row of blocks
// 12-17, blocks on 23 and 26, wheels under 12 and 17.
int SlotFor(MountType mount) {
  switch (mount) {
    case MountType::Middle:
      return 22;  // left of block 23
    case MountType::Rear:
      return 22;
    case MountType::Front:
      return 27;  // right of block 26
    case MountType::Top:
      return 33;  // above block 23
    case MountType::Side:
      return 23;  // a block carrying nothing
    case MountType::Wheel:
      return 14;  // a block with free cells beside the one below
    default:
      return -1;
  }
}

PartType PartOf(const Module& m, const std::string& family) {
  if (family == "Engine") return PartType::Engine;
  if (m.mountType == MountType::Wheel) return PartType::Wheel;
  if (family == "ShieldGenerator" || family == "JetBooster") return PartType::Utility;
  if (m.classType == ClassType::Attack && m.mountType != MountType::Front && family != "Spikes") {
    return PartType::Weapon;
  }
  return PartType::Middle;
}

TEST(ItemTableContentTest, EveryModuleGoesOnTheShippedCarAndHigherLevelsAreStronger) {
  const std::string data = test::MakeTempDir("items");
  {
    ContentLibrary library(SCRAPLINE_SOURCE_CONTENT);
    Scene scene;
    GameServices::Install(scene, library, data);
    Screen::SetSize(540, 960);
    ASSERT_NE(library.GetTemplate("scenes/main.json").Instantiate(scene), nullptr);
    for (int i = 0; i < 3; ++i) scene.Tick(1.0f / 60.0f);
    MainManager* main = MainManager::Instance();
    SlotManager& slots = *main->slotManager.Get();
    CarController& car = *main->carController.Get();
    const ItemTable& table = main->inventoryManager->itemsSO;
    const size_t wheelsBefore = car.wheels.size();
    ASSERT_EQ(wheelsBefore, 2u);

    struct Stats {
      float integrity = 0, mass = 0;
      int enginePower = 0;
    };
    std::map<std::string, Stats> below;  // the level before, per family
    for (int id = 1; id < table.Count(); ++id) {
      const InventoryItemSO& item = *table.Get(id);
      if (item.isMoney) continue;
      SCOPED_TRACE(item.name);
      GameObject* go = item.prefab.Get()->Instantiate(scene, slots.moduleSorter->transform());
      ASSERT_NE(go, nullptr);
      Module* module = go->GetComponent<Module>();
      ASSERT_NE(module, nullptr);
      module->AssignID(id);
      Slot* slot = slots.GetSlotByNumber(SlotFor(module->mountType));
      ASSERT_NE(slot, nullptr);
      ASSERT_TRUE(slots.CheckPlaceability(slot, module, module->size));
      SlotUtilities::SlotInsert(slot, module, false, false);
      GameObject* object = module->objectInScene.Get();
      ASSERT_NE(object, nullptr);
      EXPECT_EQ(object->transform()->Parent(), car.moduleHolder.Get());
      EXPECT_EQ(object->Layer(), Layers::NameToLayer("Body"));
      CarPart* part = object->GetComponent<CarPart>();
      ASSERT_NE(part, nullptr);
      EXPECT_EQ(part->partType, PartOf(*module, item.Family()));
      EXPECT_GT(part->integrity, 0.0f);
      EXPECT_GT(part->mass, 0.0f);
      if (module->mountType == MountType::Wheel) {
        // Rolling wheels ride on their own jointed body; hover pads have none, which is how
        // the car tells them apart.
        EXPECT_EQ(object->Tag(), "Wheel");
        ASSERT_EQ(car.wheels.size(), wheelsBefore + 1);
        EXPECT_EQ(car.wheels.back().isHover, module->hoverWheel);
        if (!module->hoverWheel) {
          ASSERT_NE(object->GetComponent<FixedJoint>(), nullptr);
          EXPECT_EQ(object->GetComponent<FixedJoint>()->ConnectedBody(), car.mainRB.Get());
        } else {
          EXPECT_EQ(object->GetComponent<Rigidbody>(), nullptr);
        }
      }
      if (part->partType == PartType::Engine) {
        EXPECT_EQ(part->engineTechLevel, item.Level());
        EXPECT_GT(part->enginePower, 0);
      }
      if (auto it = below.find(item.Family()); it != below.end() && item.Level() > 1) {
        EXPECT_GT(part->integrity, it->second.integrity);
        EXPECT_GE(part->mass, it->second.mass);
        EXPECT_GE(part->enginePower, it->second.enginePower);
        if (part->partType == PartType::Engine) {
          EXPECT_GT(part->enginePower, it->second.enginePower);
        }
      }
      below[item.Family()] = {part->integrity, part->mass, part->enginePower};

      // Off again, so the next item finds the same grid.
      SlotUtilities::SlotEject(slot, module);
      module->RemoveFromCar();
      scene.Destroy(go);
      for (int i = 0; i < 3; ++i) scene.Tick(1.0f / 60.0f);
      EXPECT_EQ(car.wheels.size(), wheelsBefore);
    }
  }
  fs::remove_all(data);
}

}  // namespace
