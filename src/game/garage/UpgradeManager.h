// The garage's upgrade panel: the drop zone behind an iris of two sliding halves, the pad
// that shows the next level and its price, and the upgrade effects.
#pragma once

#include "platform/Engine.h"
#include "platform/Render.h"
#include "platform/UI.h"

namespace scrap {

struct InventoryItemSO;
class UiBurst;

/// One per scene, on the game UI. Until the UI manager holds it, code reaches it through
/// Instance(), set at creation. The iris is open exactly while mainImg takes the pointer.
class UpgradeManager : public Component {
 public:
  /// Local x of a half when closed is 0; open it is -kIrisOpenX (left) / +kIrisOpenX (right).
  static constexpr float kIrisOpenX = 200.0f;
  static constexpr float kIrisSeconds = 0.3f;
  /// The pad slides to base - kPadSlide when shown and base + kPadSlide when hidden.
  static constexpr float kPadSlide = 500.0f;
  static constexpr float kPadSeconds = 0.3f;

  Ref<Transform> leftIrisPart;
  Ref<Transform> rightIrisPart;
  /// The drop zone's image; its object's name carries "UpgradeMenu" (the drop looks for it).
  Ref<Image> mainImg;
  Ref<GameObject> glowFX;
  Ref<Transform> infoPad;
  Ref<Image> itemIcon;
  Ref<TextLabel> costText;
  Ref<TextLabel> levelText;
  /// Played in the panel on every upgrade.
  Ref<UiBurst> upgradeFX;
  /// Played at the upgraded part on the car; taken out of the canvas on first use.
  Ref<ParticleSystem> carPartUpgradeFX;
  /// The pad's local x as placed in the content file, read before the first frame.
  float baseInfoLocalPositionX = 0.0f;

  /// The scene's upgrade panel, or null.
  static UpgradeManager* Instance() { return Scene::CurrentSingleton<UpgradeManager>(); }

  void Load(ContentReader& reader) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void OpenIris();
  /// Slides the pad out; closes the iris unless it is closed already.
  void CloseIris();
  /// Slides the pad in with the next level of itemSO: its icon, itemSO's cost and its level.
  void ShowUpgradeInfo(const InventoryItemSO& itemSO);
  void HideUpgradeInfo();
  void PlayFX();
  /// Plays the part effect at a world position on the car.
  void PlayUpgradePartFX(const Vector3& position);

  /// The iris is open (the drop zone takes the pointer).
  bool IsIrisOpen() const;
  /// The number the pad shows for the step from itemSO to nextName: the next name from the
  /// place of itemSO's last character to its end, read as a decimal number ("3" -> "4",
  /// "9" -> "10"); the text itself when it is not a number.
  static std::string LevelLabel(const std::string& itemName, const std::string& nextName);

 private:
  void CaptureBase();

  bool baseCaptured_ = false;
  bool fxDetached_ = false;
};

}  // namespace scrap
