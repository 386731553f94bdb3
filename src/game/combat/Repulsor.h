// The hover module: a wheel that floats. So far it only carries the height the car reads.
#pragma once

#include "platform/Engine.h"

namespace scrap {

/// On a hover wheel object; the car reads its hover height when it collects its wheels.
class Repulsor : public Component {
 public:
  /// Ray length and hover scale, in units.
  float hoverHeight = 4.0f;

  void Load(ContentReader& reader) override;
};

}  // namespace scrap
