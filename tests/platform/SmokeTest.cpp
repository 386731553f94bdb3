/*
 * Ticks an empty scene once and expects a frame count of one.
 */
#include <gtest/gtest.h>

#include "platform/Engine.h"

TEST(Smoke, SceneTicks) {
  scrap::Scene scene;
  scene.Tick(1.0f / 60.0f);
  EXPECT_EQ(scrap::Time::FrameCount(), 1u);
}
