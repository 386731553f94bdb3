/*
 * Builds tweens that move one field of a UI component towards an end value. Each function first
 * checks the component pointer, then passes To that component along with a getter and a setter
 * that reach the field through the same pointer.
 */
#include "platform/ui/UiTweens.h"

#include "platform/engine/Log.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIEffect.h"

namespace scrap::Tweens {

namespace {
// Returns false after logging, so callers hand back a default Tween before any lambda captures a
// null pointer.
bool Present(const void* target, const char* what) {
  if (!target) Log::Error(std::string("Tweens: no ") + what + " to tween");
  return target != nullptr;
}
}  // namespace

Tween Color(Graphic* g, const scrap::Color& end, float duration) {
  if (!Present(g, "graphic")) return {};
  return To(
      g, [g] { return g->color; }, [g](const scrap::Color& c) { g->color = c; }, end, duration);
}

Tween Fade(Graphic* g, float alpha, float duration) {
  if (!Present(g, "graphic")) return {};
  // Reads and writes the alpha channel alone, so red, green and blue set by other code during the
  // fade are kept.
  return To(
      g, [g] { return g->color.a; }, [g](float a) { g->color.a = a; }, alpha, duration);
}

Tween Fade(CanvasGroup* group, float alpha, float duration) {
  if (!Present(group, "canvas group")) return {};
  return To(
      group, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, alpha,
      duration);
}

Tween FillAmount(Image* image, float amount, float duration) {
  if (!Present(image, "image")) return {};
  return To(
      image, [image] { return image->fillAmount; }, [image](float v) { image->fillAmount = v; },
      amount, duration);
}

Tween EffectFactor(UIEffect* effect, float factor, float duration) {
  if (!Present(effect, "UI effect")) return {};
  return To(
      effect, [effect] { return effect->effectFactor; },
      [effect](float v) { effect->effectFactor = v; }, factor, duration);
}

}  // namespace scrap::Tweens
