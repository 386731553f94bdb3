/*
 * Builds tweens from a getter and a setter lambda over one named material property. The lambdas
 * keep the raw material pointer and their own copy of the name, since they run after the call has
 * returned.
 */
#include "platform/render/MaterialTweens.h"

#include "platform/engine/Log.h"
#include "platform/render/Material.h"
#include "platform/tween/Tweens.h"

namespace scrap::Tweens {

Tween MaterialFloat(Material* m, std::string property, float end, float duration) {
  // Checked here because both lambdas dereference m later.
  if (!m) {
    Log::Error("Tweens: no material to tween");
    return {};
  }
  return To(
      m, [m, property] { return m->GetFloat(property); },
      [m, property](float v) { m->SetFloat(property, v); }, end, duration);
}

Tween MaterialColor(Material* m, std::string property, const scrap::Color& end, float duration) {
  if (!m) {
    Log::Error("Tweens: no material to tween");
    return {};
  }
  return To(
      m, [m, property] { return m->GetColor(property); },
      [m, property](const scrap::Color& c) { m->SetColor(property, c); }, end, duration);
}

}  // namespace scrap::Tweens
