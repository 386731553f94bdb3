// The garage piece standing for one inventory item: its building data, where it is anchored,
// and its object on the car.
#pragma once

#include "game/garage/GarageTypes.h"
#include "platform/Engine.h"
#include "platform/UI.h"

namespace scrap {

class Slot;

/// A module on the garage grid (or being dragged onto it).
class Module : public Component {
 public:
  /// Set once anchored on a slot; stays set while it is dragged off again.
  bool isInstalled = false;
  ClassType classType = ClassType::None;
  MountType mountType = MountType::None;
  /// Size in grid cells: columns, rows.
  Vector2Int size{1, 1};
  /// The module's object on the car, built by car assembly at insertion.
  Ref<GameObject> objectInScene;
  /// What car assembly builds on the car for this module.
  TemplateRef prefabToSpawn;
  /// The module rests on two cells (top pieces; doubled side parts).
  bool doubleSlotted = false;
  /// The module counts as a wheel for the car's wheel list.
  bool hoverWheel = false;
  /// The image that receives the pointer (the module's own image when left empty).
  Ref<Image> imgFunctional;
  /// The image tinted while disconnected; imgFunctional when left empty.
  Ref<Image> imgVisual;
  bool snapToSlot = false;
  Ref<GameObject> targetSlot;
  Ref<Slot> lastSlot;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void OnDestroy() override;

  /// The drag: on press every module stops taking the pointer so the drag sees the cells;
  /// the drag start lifts this module off its slot; each step snaps to a cell that passes
  /// the placement check or follows the pointer; the end anchors it, puts the cabin core
  /// back, or flies it back to the inventory. The release makes modules targets again.
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData& e) override;

  /// Flight time back to the inventory and the scale the module shrinks to on the way.
  static constexpr float kReturnSeconds = 0.2f;
  static constexpr float kReturnScale = 0.5f;

  /// imgFunctional receives / ignores the pointer.
  void SelectableOn();
  void SelectableOff();

  int itemID() const { return itemID_; }
  void AssignID(int id) { itemID_ = id; }
  void UpdateLastSlot(Slot* slot) { lastSlot = slot; }
  Slot* GetLastSlot() const { return lastSlot.Get(); }
  bool IsCore() const { return mountType == MountType::Core; }
  /// Flying back to the inventory after a drop off the grid.
  bool IsReturning() const { return returning_; }

  /// Places the module during loading: inserts it whatever the placement check answers, as
  /// the saved loadout had it.
  void LoadModule(Slot* slot, int id);
  /// Takes its object off the car, gives its item back to the inventory, destroys this object.
  void ReturnToInventory();
  /// Takes the module's object off the car (nothing when it was never built there).
  void RemoveFromCar();
  /// Destroys the module's object (after an upgrade replaced it).
  void Discard();

  /// Tints imgVisual for "not connected to the cabin core"; ColorRevert goes back to white.
  void ColorDisconnected(const Color& color);
  void ColorRevert();
  /// imgVisual's colour (white for a module without an image).
  Color VisualColor() const;

 private:
  void SetVisualColor(const Color& color);
  /// Flies to the inventory entry (or a placeholder), then gives the item back.
  Sequence ReturnSequence();

  int itemID_ = 0;
  bool returning_ = false;
  Color visualColor_ = Color::White();  // stands in for the image on image-less modules
};

}  // namespace scrap
