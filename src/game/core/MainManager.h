// The registry of the scene's managers, the frame-rate target and the start of loading.
#pragma once

#include <string>

#include "platform/Engine.h"

namespace scrap {

class InventoryManager;
class SlotManager;
class CarController;
class CarBuilder;
class AbilityManager;
class CameraManager;
class LevelManager;
class UIManager;
class MoneyManager;
class RewardManager;
class TutorialManager;
class ProceduralManager;
class AdManager;
class PopupDamageManager;

/// One per scene. Managers write themselves into their field of Instance() at creation; code
/// reaches another subsystem only through these fields and skips the call while the field is
/// empty (that subsystem is absent). Its creation step runs before every other one.
class MainManager : public Component {
 public:
  /// Runs before any other component's creation step among objects built together.
  static constexpr int kExecutionOrder = -1000;

  /// The current scene's registry, or null.
  static MainManager* Instance() { return Scene::CurrentSingleton<MainManager>(); }
  /// The manager registered in field, or null when there is no registry or none registered:
  /// MainManager::Find(&MainManager::inventoryManager).
  template <class T>
  static T* Find(Ref<T> MainManager::*field) {
    MainManager* main = Instance();
    return main ? (main->*field).Get() : nullptr;
  }
  /// Shorthands for Find on the fields most code reaches.
  static InventoryManager* Inventory();
  static SlotManager* Slots();
  static CarController* Car();
  static CarBuilder* Builder();
  static TutorialManager* Tutorial();
  static AdManager* Ads();
  static RewardManager* FinishWindow();
  static ProceduralManager* Procedural();
  static UIManager* Screens();

  Ref<InventoryManager> inventoryManager;
  Ref<SlotManager> slotManager;  // set in the content file: the slot manager does not register
  Ref<CarController> carController;
  Ref<CarBuilder> carBuilder;
  Ref<AbilityManager> abilityManager;
  Ref<CameraManager> camManager;
  Ref<LevelManager> levelManager;
  Ref<UIManager> uiManager;
  Ref<MoneyManager> moneyManager;
  Ref<RewardManager> rewardManager;
  Ref<TutorialManager> tutorialManager;
  Ref<ProceduralManager> proceduralManager;
  Ref<AdManager> adManager;
  Ref<PopupDamageManager> popupManager;

  /// First-run values of the saved loadout and inventory, already in the int-array encoding. The
  /// content file sets them here or names a data file of the same fields in "firstRun".
  std::string ModulesInserted;
  std::string SideModulesInserted;
  std::string InventoryItems;
  int CabinSlot = 0;

  int ExecutionOrder() const override { return kExecutionOrder; }
  void Load(ContentReader& reader) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};

}  // namespace scrap
