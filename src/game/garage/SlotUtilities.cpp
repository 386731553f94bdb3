/*
 * Anchors modules on garage slots and takes them off again. Both operations copy the grid into a
 * GridModel, let it work out the new masks, write those back to the slots, then set or clear the
 * slot's module reference. Insertion goes on to place the car object and may end a tutorial
 * lesson; ejection leaves the car object and isInstalled alone, so a dragged module can be set
 * down again.
 */
#include "game/garage/SlotUtilities.h"

#include "game/car/CarBuilder.h"
#include "game/core/MainManager.h"
#include "game/garage/GridModel.h"
#include "game/garage/Module.h"
#include "game/garage/Slot.h"
#include "game/garage/SlotManager.h"
#include "game/garage/UpgradeManager.h"
#include "game/garage/UpgradeUtilities.h"
#include "game/core/LevelManager.h"
#include "game/tutorial/TutorialManager.h"

namespace scrap {

namespace {
// An insertion ends the lesson it teaches: any module at level 1 (the engine), any at level 2,
// stage 1 (the bumper), else the missile launcher on its side mount.
void EndLessonOfInsertion(const Module& module) {
  TutorialManager* tutorial = MainManager::Find(&MainManager::tutorialManager);
  const LevelManager* levels = MainManager::Find(&MainManager::levelManager);
  if (!tutorial || tutorial->TutorialCompleted() || !levels) return;
  if (levels->currentLevel == 1) {
    tutorial->StopTutorial(TutorType::InstallEngine);
  } else if (levels->currentLevel == 2 && levels->currentStage == 1) {
    tutorial->StopTutorial(TutorType::InstallBumper);
  } else if (module.mountType == MountType::Side && module.itemID() == tutorial->LessonItem(TutorType::InstallMissile)) {
    tutorial->StopTutorial(TutorType::InstallMissile);
  }
}
}  // namespace

void SlotUtilities::SlotInsert(Slot* slot, Module* module, bool initial, bool postUpgrade) {
  SlotManager* manager = MainManager::Slots();
  if (!slot || !module || !manager) return;
  if (const int cell = manager->CellOf(slot); cell >= 0) {
    // The model also holds what is anchored on each slot, so it is taken before the reference
    // below changes. ApplyMasks brings back masks only, hence the separate assignment.
    GridModel model = manager->Model();
    model.Insert(cell, SlotManager::PieceOf(*module));
    manager->ApplyMasks(model);
  }
  // Without a mount type the module gets no slot reference, car object or installed flag.
  if (module->mountType == MountType::None) {
    manager->DelayedConnectivityTest();
    return;
  }
  if (SlotManager::PieceOf(*module).HangsOnSide()) {
    slot->sideModuleInserted = module;
  } else {
    slot->moduleInserted = module;
  }
  // The module's object on the car (moved there when it already exists).
  if (CarBuilder* builder = MainManager::Builder())
    module->objectInScene = builder->PlaceModule(module, slot, initial);
  // Must follow PlaceModule, because the effect plays at the position of the object just stored in
  // objectInScene.
  if (postUpgrade) {
    UpgradeManager* panel = UpgradeUtilities::Manager();
    if (GameObject* built = module->objectInScene.Get(); panel && built)
      panel->PlayUpgradePartFX(built->transform()->Position());
  }
  module->isInstalled = true;
  EndLessonOfInsertion(*module);
  manager->DelayedConnectivityTest();
}

void SlotUtilities::SlotEject(Slot* slot, Module* module) {
  SlotManager* manager = MainManager::Slots();
  if (!slot || !module || !manager) return;
  if (module->mountType == MountType::None) {
    manager->ConnectivityTest();
    return;
  }
  if (const int cell = manager->CellOf(slot); cell >= 0) {
    GridModel model = manager->Model();
    model.Eject(cell, SlotManager::PieceOf(*module));
    manager->ApplyMasks(model);
  }
  if (SlotManager::PieceOf(*module).HangsOnSide()) {
    slot->sideModuleInserted.Reset();
  } else {
    slot->moduleInserted.Reset();
  }
  // Connectivity is measured from the cabin core, so lifting the core itself starts no test; the
  // insertion that puts it back schedules one.
  if (!module->IsCore()) manager->ConnectivityTest();
}

}  // namespace scrap
