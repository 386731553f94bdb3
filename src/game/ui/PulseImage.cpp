/*
 * Starts one linear colour tween on the image of its own object, looping without end, and does
 * nothing without an image.
 */
#include "game/ui/PulseImage.h"

#include "platform/Tween.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(PulseImage);

void PulseImage::Load(ContentReader& r) {
  r.Read("colorTo", colorTo);
  r.Read("pulseTime", pulseTime);
}

void PulseImage::Start() {
  image = gameObject()->GetComponent<Image>();
  if (Image* img = image.Get()) {
    Tweens::Color(img, colorTo, pulseTime).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
  }
}

}  // namespace scrap
