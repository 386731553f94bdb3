// The headers game code includes leave the JSON library out, so a game file compiles without it.
// Included before anything else, so nothing but these headers can bring the library in.
#include "platform/Anim.h"
#include "platform/Engine.h"
#include "platform/Nav.h"
#include "platform/Physics.h"
#include "platform/Pool.h"
#include "platform/PublisherSdk.h"
#include "platform/Render.h"
#include "platform/Spline.h"
#include "platform/Text.h"
#include "platform/Tween.h"
#include "platform/UI.h"
#include "platform/VirtualCamera.h"
#include "platform/Window.h"

#ifdef INCLUDE_NLOHMANN_JSON_HPP_
constexpr bool kJsonLibraryIncluded = true;
#else
constexpr bool kJsonLibraryIncluded = false;
#endif

#include <gtest/gtest.h>

namespace scrap {
namespace {

TEST(PublicHeadersTest, LeaveTheJsonLibraryOut) {
  EXPECT_FALSE(kJsonLibraryIncluded)
      << "a platform header includes <nlohmann/json.hpp>; declare with <nlohmann/json_fwd.hpp> "
         "and parse in the .cpp";
}

}  // namespace
}  // namespace scrap
