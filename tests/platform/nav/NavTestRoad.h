// A generated hilly road with a navigation surface, shared by the navigation tests.
#pragma once

#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/Nav.h"
#include "platform/Spline.h"

namespace scrap::test {

/// A stage road laid the way generated levels lay theirs: nine points along +z, random hills
/// and steps (seeded), flat first and last steps; an 8-wide road extruded in 45 copies, and a
/// surface built from it (when enabled, unless a derived fixture clears buildOnEnable first).
class NavRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEchoToStderr(false);
    road = buildOnEnable ? scene.CreateObject("Stage") : scene.CreateStaged("Stage");
    spline = road->AddComponent<SplineComputer>();
    Random::InitState(20261223);
    std::vector<SplinePoint> pts{SplinePoint(Vector3(0))};
    for (int i = 1; i < 9; ++i) {
      Vector3 p = pts.back().position;
      if (i == 1 || i == 8) {
        p.z += 12.0f;
      } else {
        p.y += Random::Range(-1.2f, 1.2f);
        p.z += Random::Range(8.0f, 12.0f);
      }
      pts.emplace_back(p);
    }
    spline->SetPoints(pts);
    mesh = road->AddComponent<SplineMesh>();
    mesh->GetChannel(0).count = 5 * 9;
    surface = road->AddComponent<NavSurface>();  // builds when enabled
    if (!buildOnEnable) {
      surface->buildOnEnable = false;
      scene.Activate(road);
    }
  }
  void TearDown() override { Log::SetEchoToStderr(true); }

  NavAgent* MakeAgent(const Vector3& at, const char* name = "Zombie") {
    GameObject* go = scene.CreateObject(name);
    go->transform()->SetPosition(at);
    return go->AddComponent<NavAgent>();
  }
  /// A point on the road: along is the percent, side the offset to the right.
  Vector3 OnRoad(double along, float side = 0.0f) const {
    SplineSample s = spline->Evaluate(along);
    return s.position + s.Right() * side;
  }
  /// Ticks frames of 1/60 s until done() or the time runs out; true when done() held.
  template <class F>
  bool RunUntil(F done, float seconds, const std::function<void()>& eachFrame = {}) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      scene.Tick(1.0f / 60.0f);
      if (eachFrame) eachFrame();
      if (done()) return true;
    }
    return false;
  }
  static float FlatDistance(const Vector3& a, const Vector3& b) {
    return glm::distance(Vector2(a.x, a.z), Vector2(b.x, b.z));
  }

  bool buildOnEnable = true;
  Scene scene;
  GameObject* road = nullptr;
  SplineComputer* spline = nullptr;
  SplineMesh* mesh = nullptr;
  NavSurface* surface = nullptr;
};

}  // namespace scrap::test
