// The bar over a hurt zombie: its fill is the health left, hidden while health is full.
#pragma once

#include "platform/Engine.h"
#include "platform/Tween.h"
#include "platform/UI.h"

namespace scrap {

/// On a child of the zombie. The bar itself is a UI object: the template's barPrefab, built
/// once per instance on the damage pop-up manager's layer and kept over the zombie by its
/// WorldAnchor; or the objects the fields name. Without any, only the numbers are kept.
class HealthBar : public Component {
 public:
  Ref<Transform> _barTransform;
  Ref<Image> _barFill;
  Ref<CanvasGroup> _canvas;
  float offsetY = 3;
  /// The UI bar built for this zombie (an Image of type Filled below a CanvasGroup).
  TemplateRef barPrefab;
  /// Full health, set by an initial update.
  float BaseHealth = 1;

  static constexpr float kFadeTime = 0.15f;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// Shows health; initial takes it as full health.
  void UpdateBar(float health, bool initial);

  /// The fill shown (the health fraction).
  float Fill() const { return fill_; }
  /// Whether the bar's group is shown.
  bool Shown() const;

 private:
  void SetShown(bool shown);
  float fill_ = 1;
  bool shown_ = false;
  Ref<GameObject> built_;
  Tween fade_;
};

}  // namespace scrap
