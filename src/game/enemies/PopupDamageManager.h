// Floating damage numbers over hit zombies: colour and size grow with the damage.
#pragma once

#include <string>

#include "platform/Engine.h"
#include "platform/Tween.h"
#include "platform/UI.h"

namespace scrap {

/// On a UI object covering the screen (one per scene); registers as MainManager's
/// popupManager. Numbers are pooled UI objects spawned under it; the zombies' health bars live
/// on the same layer.
class PopupDamageManager : public Component {
 public:
  /// A UI object with a text label.
  TemplateRef damagePopupPrefab;
  /// Number colour from small (0) to large (1) damage.
  Gradient colorRange;
  /// Reach of the jump, sideways and up, in UI units.
  Vector2 jumpDistance{0};
  float duration = 0.5f;
  float jumpPower = 1;
  /// World height added to the hit point before it is seen from the camera.
  float spawnPointOffsetY = 0;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void OnDestroy() override;

  /// Shows damage over the world point spawnPos; the spawned number, or null.
  GameObject* SpawnDamagePopup(const Vector3& spawnPos, float damage);

  /// The text of a damage: rounded to a whole number, half away from zero.
  static std::string FormatDamage(float damage);
  /// Where a damage falls on the colour gradient (0 at 3 or less, 1 at 25 and more).
  static float ColorFraction(float damage);
  /// What a damage adds to the number's scale on each axis (up to 0.25 at 20 and more).
  static float ScaleAdd(float damage);
};

}  // namespace scrap
