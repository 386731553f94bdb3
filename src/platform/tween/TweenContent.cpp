/*
 * Turns JSON strings into eases and loop types by exact, case-sensitive match, and reports
 * anything else through the reader's Fail.
 */
#include "platform/tween/TweenContent.h"

#include <nlohmann/json.hpp>
#include <string>

namespace scrap {

void ContentValue<Ease>::Parse(ContentReader& r, const nlohmann::json& v, Ease& out) {
  if (v.is_string()) {
    if (auto ease = EaseFromName(v.get<std::string>())) {
      out = *ease;
      return;
    }
  }
  r.Fail("expected an ease name such as \"OutQuad\"");
}

void ContentValue<LoopType>::Parse(ContentReader& r, const nlohmann::json& v, LoopType& out) {
  // A value that is not a string compares unequal to both names, so it ends in Fail too.
  if (v == "Restart") {
    out = LoopType::Restart;
  } else if (v == "Yoyo") {
    out = LoopType::Yoyo;
  } else {
    r.Fail("expected \"Restart\" or \"Yoyo\"");
  }
}

}  // namespace scrap
