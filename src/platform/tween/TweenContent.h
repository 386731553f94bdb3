// Reading eases and loop types from content files, by name ("OutQuad", "Yoyo").
#pragma once

#include <string>

#include "platform/engine/ContentReader.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenHandle.h"

namespace scrap {

template <>
struct ContentValue<Ease> {
  static void Parse(ContentReader& r, const nlohmann::json& v, Ease& out) {
    if (v.is_string()) {
      if (auto ease = EaseFromName(v.get<std::string>())) {
        out = *ease;
        return;
      }
    }
    r.Fail("expected an ease name such as \"OutQuad\"");
  }
};

template <>
struct ContentValue<LoopType> {
  static void Parse(ContentReader& r, const nlohmann::json& v, LoopType& out) {
    if (v == "Restart") {
      out = LoopType::Restart;
    } else if (v == "Yoyo") {
      out = LoopType::Yoyo;
    } else {
      r.Fail("expected \"Restart\" or \"Yoyo\"");
    }
  }
};

}  // namespace scrap
