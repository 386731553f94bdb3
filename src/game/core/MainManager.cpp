/*
 * Fills in the first-run values from content, claims the scene's one registry slot and starts
 * loading the saved game. Load runs first and leaves the values in the component's fields. Awake
 * claims the slot, so managers created later can write themselves into it. Start then calls
 * SaveManager::LoadData, which reads both the values and the manager fields.
 */
#include "game/core/MainManager.h"

#include <nlohmann/json.hpp>

#include "game/ads/AdManager.h"
#include "game/car/CarBuilder.h"
#include "game/car/CarController.h"
#include "game/core/SaveManager.h"
#include "game/garage/InventoryManager.h"
#include "game/garage/SlotManager.h"
#include "game/track/ProceduralManager.h"
#include "game/tutorial/TutorialManager.h"
#include "game/ui/RewardManager.h"
#include "game/ui/UIManager.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(MainManager);

InventoryManager* MainManager::Inventory() { return Find(&MainManager::inventoryManager); }
SlotManager* MainManager::Slots() { return Find(&MainManager::slotManager); }
CarController* MainManager::Car() { return Find(&MainManager::carController); }
CarBuilder* MainManager::Builder() { return Find(&MainManager::carBuilder); }
TutorialManager* MainManager::Tutorial() { return Find(&MainManager::tutorialManager); }
AdManager* MainManager::Ads() { return Find(&MainManager::adManager); }
RewardManager* MainManager::FinishWindow() { return Find(&MainManager::rewardManager); }
ProceduralManager* MainManager::Procedural() { return Find(&MainManager::proceduralManager); }
UIManager* MainManager::Screens() { return Find(&MainManager::uiManager); }

namespace {
constexpr int kTargetFrameRate = 60;

// The four first-run values, from the component itself or from a data file of the same fields.
bool ReadFirstRun(ContentReader& r, MainManager& m) {
  // Joined with |= rather than ||, so the remaining fields are still read once one has been found.
  bool any = r.Read("ModulesInserted", m.ModulesInserted);
  any |= r.Read("SideModulesInserted", m.SideModulesInserted);
  any |= r.Read("InventoryItems", m.InventoryItems);
  any |= r.Read("CabinSlot", m.CabinSlot);
  return any;
}
}  // namespace

void MainManager::Load(ContentReader& r) {
  r.Read("slotManager", slotManager);
  const bool inlineValues = ReadFirstRun(r, *this);
  // The values depend on the grid and the item table, so the grid generator writes them.
  std::string firstRun;
  if (!r.Read("firstRun", firstRun)) return;
  if (inlineValues) r.Fail("first-run values come from the firstRun file or from here, not both");
  ContentLibrary* lib = r.Context().library ? r.Context().library : ContentLibrary::Current();
  if (!lib) r.Fail("no content library");
  const nlohmann::json* data = nullptr;
  try {
    // Only the address is kept, so the JSON is used in place in the library. The code below relies
    // on Fail not returning, as data would still be null.
    data = &lib->GetData(firstRun);
  } catch (const ContentError& e) {
    r.Fail(e.what());
  }
  BuildContext ctx;
  ctx.library = lib;
  ctx.file = firstRun;
  ContentReader file(ctx, *data, "");
  if (!data->is_object()) file.Fail("expected an object of first-run values");
  // ReadFirstRun passes over absent fields, so a data file must prove here that it has all four;
  // inline values may be partial.
  for (const char* field :
       {"ModulesInserted", "SideModulesInserted", "InventoryItems", "CabinSlot"}) {
    if (!file.Has(field)) file.Fail(std::string("missing field \"") + field + "\"");
  }
  ReadFirstRun(file, *this);
  file.CheckAllRead();
}

// A second registry in the scene destroys its own object and leaves the first one in the slot.
void MainManager::Awake() {
  Scene* scene = gameObject()->GetScene();
  if (scene->SingletonOf<MainManager>()) {
    scene->Destroy(gameObject());
  } else {
    scene->SetSingleton(this);
  }
  Time::SetTargetFrameRate(kTargetFrameRate);
}

// Loading waits for Start because managers register during their creation step, and LoadData skips
// the ones whose field is empty.
void MainManager::Start() {
  SaveManager::LoadData();
}

void MainManager::OnDestroy() {
  Scene* scene = gameObject()->GetScene();
  // A duplicate destroyed by Awake also gets here and must not clear the slot held by the first
  // registry.
  if (scene->SingletonOf<MainManager>() == this) scene->SetSingleton<MainManager>(nullptr);
}

}  // namespace scrap
