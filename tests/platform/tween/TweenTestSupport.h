// A scene with one object to tween, ticked in exact binary fractions of a second.
#pragma once

#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/Tween.h"

namespace scrap::tweentest {

class TweenTest : public ::testing::Test {
 protected:
  TweenTest() {
    Log::SetEchoToStderr(false);
    object = scene.CreateObject("o");
    t = object->transform();
  }
  ~TweenTest() override { Log::SetEchoToStderr(true); }

  /// Runs frames of dt seconds (a power of two, so sample times are exact; at most 1/4 s, as
  /// the scene clamps longer frames).
  void Tick(float dt = 0.125f, int frames = 1) {
    for (int i = 0; i < frames; ++i) scene.Tick(dt);
  }

  Scene scene;
  GameObject* object = nullptr;
  Transform* t = nullptr;
};

}  // namespace scrap::tweentest
