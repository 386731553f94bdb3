// The crate's badge: a rectangle of a root canvas kept over a world point as the main camera
// sees it, and out of sight and out of reach while the point is behind the camera.
#include <gtest/gtest.h>

#include "game/ads/FollowWorldPoint.h"
#include "platform/Engine.h"
#include "platform/Render.h"
#include "platform/UI.h"
#include "TestSteps.h"

using namespace scrap;

namespace {

TEST(FollowWorldPointTest, TheBadgeStaysOverItsPointAndHidesWhileThePointIsBehindTheCamera) {
  Screen::SetSize(540, 960);
  Scene scene;
  GameObject* cam = scene.CreateObject("Camera");
  cam->SetTag("MainCamera");
  const Camera* camera = cam->AddComponent<Camera>();
  GameObject* canvasObject = scene.CreateObject("Canvas");
  canvasObject->AddComponent<RectTransform>();
  const Canvas* canvas = canvasObject->AddComponent<Canvas>();
  GameObject* point = scene.CreateObject("Crate");
  point->transform()->SetPosition({1, -2, 10});

  GameObject* badge = scene.CreateStaged("Badge", canvasObject->transform());
  auto* rect = badge->AddComponent<RectTransform>();
  rect->SetAnchors(Vector2(0), Vector2(0));
  auto* group = badge->AddComponent<CanvasGroup>();
  auto* follow = badge->AddComponent<FollowWorldPoint>();
  follow->target = point->transform();
  follow->offset = Vector2(0, 92);
  scene.Activate(badge);

  // Where the badge should show, in window pixels: over the point, raised by the offset.
  auto expected = [&] {
    const Vector3 s = camera->WorldToScreenPoint(point->transform()->Position());
    return Vector2(s.x, s.y) + follow->offset * canvas->ScaleFactor();
  };
  const struct {
    Vector3 at;
    bool visible;
  } places[] = {{{1, -2, 10}, true}, {{-3, 1, 25}, true}, {{0, 0, -5}, false}, {{2, 0, 8}, true}};
  for (const auto& p : places) {
    SCOPED_TRACE(p.at.z);
    point->transform()->SetPosition(p.at);
    scene.Tick(kFrame);
    EXPECT_EQ(group->alpha, p.visible ? 1.0f : 0.0f);
    EXPECT_EQ(group->blocksRaycasts, p.visible);
    if (p.visible) {
      CanvasSystem::Get(scene).Refresh();
      const Vector2 want = expected(), shown = rect->ScreenCenter();
      EXPECT_NEAR(shown.x, want.x, 0.01f);
      EXPECT_NEAR(shown.y, want.y, 0.01f);
    }
  }
}

}  // namespace
