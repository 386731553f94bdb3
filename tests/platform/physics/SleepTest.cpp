// The sleep test a body takes each step: still while its smoothed velocities stay under its bounds
// and no step's speed flicks past a few times them.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "platform/physics/WorldImpl.h"

namespace scrap::physics_detail {
namespace {

// A body turning about y, its angular velocity at step i given by the case; the bounds 0.1 m/s
// and 0.5 rad/s, 0.4 s to fall asleep, steps of 0.02 s.
TEST(SleepTest, TremblingInPlaceSleepsMovingDoesNot) {
  struct Case {
    const char* what;
    float (*spin)(int step);
    bool sleeps;
  } cases[] = {
      {"at rest", [](int) { return 0.0f; }, true},
      {"turning slowly under the bound", [](int) { return 0.3f; }, true},
      {"turning steadily just over the bound", [](int) { return 0.6f; }, false},
      // Flicking back and forth every step at three times the bound: no net turn.
      {"trembling", [](int i) { return i % 2 ? 1.5f : -1.5f; }, true},
      // A slow swing (period 2 s) whose speed passes the bound on each pass.
      {"swinging", [](int i) { return 1.0f * std::sin(0.02f * static_cast<float>(i) * 3.14159f); },
       false},
      // One flick past four times the bound restarts the time to fall asleep.
      {"flicked late", [](int i) { return i == 18 ? 2.5f : 0.0f; }, false},
  };
  for (const Case& c : cases) {
    btSphereShape shape(0.5f);
    btRigidBody body(1.0f, nullptr, &shape, btVector3(0.1f, 0.1f, 0.1f));
    body.setSleepingThresholds(0.1f, 0.5f);
    SleepFilter filter;
    for (int i = 0; i < 25; ++i) {  // 0.5 s
      body.setAngularVelocity(btVector3(0, c.spin(i), 0));
      UpdateSleepTime(body, filter, 0.02f);
      if (i < 19) {
        EXPECT_LE(body.getDeactivationTime(), 0.4f) << c.what << ": asleep too soon";
      }
    }
    gDeactivationTime = 0.4f;
    EXPECT_EQ(body.wantsSleeping(), c.sleeps) << c.what;
  }
}

}  // namespace
}  // namespace scrap::physics_detail
