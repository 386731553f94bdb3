#include "game/enemies/HealthBar.h"

#include "game/core/MainManager.h"
#include "game/enemies/PopupDamageManager.h"
#include "platform/Physics.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(HealthBar);

void HealthBar::Load(ContentReader& r) {
  r.Read("_barTransform", _barTransform);
  r.Read("_barFill", _barFill);
  r.Read("_canvas", _canvas);
  r.Read("offsetY", offsetY);
  r.Read("barPrefab", barPrefab);
}

void HealthBar::Awake() {
  PopupDamageManager* layer = MainManager::Find(&MainManager::popupManager);
  if (barPrefab && layer && !built_) {
    GameObject* bar = barPrefab.Get()->Instantiate(*gameObject()->GetScene(), layer->transform());
    if (bar) {
      built_ = bar;
      _barTransform = bar->transform();
      _canvas = bar->GetComponentInChildren<CanvasGroup>(true);
      std::vector<Image*> images;
      bar->GetComponentsInChildren<Image>(images, true);
      for (Image* image : images) {
        if (image->type == ImageType::Filled) _barFill = image;
      }
      if (auto* anchor = bar->GetComponent<WorldAnchor>()) {
        // Over the zombie (the parent of this bar's object), riding on its first body, the main
        // bone, so the bar flies with a ragdoll; offsetY stays the height over the zombie.
        Transform* zombie = transform()->Parent() ? transform()->Parent() : transform();
        Rigidbody* main = zombie->gameObject()->GetComponentInChildren<Rigidbody>();
        anchor->target = main ? main->transform() : zombie;
        const float above = main ? main->transform()->Position().y - zombie->Position().y : 0.0f;
        anchor->worldOffset = Vector3(0, offsetY - above, 0);
      }
    }
  }
  SetShown(false);
}

void HealthBar::OnDisable() {
  fade_.Kill();
  SetShown(false);
}

void HealthBar::OnDestroy() {
  if (built_) gameObject()->GetScene()->Destroy(built_.Get());
}

bool HealthBar::Shown() const {
  return _canvas ? _canvas->gameObject()->ActiveSelf() : shown_;
}

void HealthBar::SetShown(bool shown) {
  shown_ = shown;
  if (_canvas) _canvas->gameObject()->SetActive(shown);
  // The bar's root keeps it over the zombie every frame: off with the bar, so hidden bars and
  // the bars of pooled zombies cost nothing.
  if (GameObject* root = built_.Get()) root->SetActive(shown);
}

void HealthBar::UpdateBar(float health, bool initial) {
  if (initial) {
    BaseHealth = health;
    if (_canvas) _canvas->alpha = 1;
  }
  float f = BaseHealth > 0 ? math::Clamp01(health / BaseHealth) : (health > 0 ? 1.0f : 0.0f);
  fill_ = f;
  if (_barFill) _barFill->fillAmount = f;
  SetShown(f != 1.0f);
  if (f == 0.0f && Shown()) {
    if (_canvas && !fade_.IsActive()) {
      fade_ = Tweens::Fade(_canvas.Get(), 0.0f, kFadeTime);
      Ref<HealthBar> self(this);
      fade_.OnComplete([self] {
        if (self) self->SetShown(false);
      });
    } else if (!_canvas) {
      shown_ = false;
    }
  } else if (fade_.IsActive()) {
    fade_.Kill();
    if (_canvas) _canvas->alpha = 1;
  }
}

}  // namespace scrap
