// Reading eases and loop types from content files, by name ("OutQuad", "Yoyo").
#pragma once

#include "platform/engine/ContentReader.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenHandle.h"

namespace scrap {

template <>
struct ContentValue<Ease> {
  static void Parse(ContentReader& r, const nlohmann::json& v, Ease& out);
};

template <>
struct ContentValue<LoopType> {
  static void Parse(ContentReader& r, const nlohmann::json& v, LoopType& out);
};

}  // namespace scrap
