// How an offer widget looks when a rewarded advertisement is ready (breathing, tappable) and
// when none is (half transparent, ignoring the pointer).
#pragma once

#include "platform/Engine.h"
#include "platform/UI.h"

namespace scrap {

/// Shared by the upgrade and item offer widgets.
class OfferLook {
 public:
  /// Alpha of a widget that cannot be tapped for lack of an advertisement.
  static constexpr float kUnreadyAlpha = 0.5f;

  /// Ready: alpha 1, takes the pointer, and breathes between baseScale and 1.03 x baseScale.
  /// Not ready: alpha 0.5 and lets the pointer through.
  static void Apply(bool ready, CanvasGroup* group, Transform* widget, const Vector3& baseScale);
};

}  // namespace scrap
