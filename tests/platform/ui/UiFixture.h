// Builds small canvases in a fresh scene for the UI tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/Engine.h"
#include "platform/UI.h"

namespace scrap::test {

// Each test gets its own Scene, and the builders return raw pointers to objects created in it. The
// screen starts at 1080 x 1920, where the tests' canvases have a scale of 1 and layout units equal
// pixels.
class UiFixture : public ::testing::Test {
 protected:
  UiFixture() { Screen::SetSize(1080, 1920); }
  // The screen size is shared by all tests and not part of the scene, so a test that changed it
  // must not pass it on to the next.
  ~UiFixture() override { Screen::SetSize(1080, 1920); }

  GameObject* MakeCanvas(const std::string& name, int sortingOrder = 0) {
    GameObject* go = scene.CreateObject(name);
    go->AddComponent<RectTransform>();
    go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return go;
  }
  /// A child with a RectTransform.
  GameObject* MakeRect(const std::string& name, GameObject* parent, Vector2 anchorMin,
                       Vector2 anchorMax, Vector2 pivot, Vector2 sizeDelta,
                       Vector2 anchoredPosition = Vector2(0)) {
    GameObject* go = scene.CreateObject(name, parent->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetPivot(pivot);
    // With equal anchors this is the size itself. With stretched anchors it is added to the span
    // between them, so zero fills the parent.
    rt->SetSizeDelta(sizeDelta);
    rt->SetAnchoredPosition(anchoredPosition);
    return go;
  }
  /// A centred square image of the given size at an offset from the parent's centre.
  Image* MakeImage(const std::string& name, GameObject* parent, float size,
                   Vector2 offset = Vector2(0), Color color = Color::White()) {
    GameObject* go =
        MakeRect(name, parent, Vector2(0.5f), Vector2(0.5f), Vector2(0.5f), Vector2(size), offset);
    auto* img = go->AddComponent<Image>();
    img->color = color;
    return img;
  }
  CanvasSystem& Canvases() { return CanvasSystem::Get(scene); }
  EventSystem& Events() { return EventSystem::Get(scene); }
  // Fixed steps keep timing exact: 30 frames are half a second.
  void Frame() { scene.Tick(1.0f / 60.0f); }
  void Pointer(PointerPhase phase, Vector2 at, int id = 0) {
    scene.GetInput().QueuePointer({id, phase, at});
  }

  Scene scene;
};

inline void ExpectNear2(Vector2 actual, Vector2 expected, float tol = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
}

}  // namespace scrap::test
