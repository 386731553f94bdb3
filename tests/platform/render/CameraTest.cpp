// Camera projections and renderer visibility, headless (no GL anywhere).
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/Render.h"

namespace scrap {
namespace {

// Gives each test a portrait screen and one camera tagged as the main one. The camera is off the
// origin and turned about two axes, so a projection that ignored its position or rotation would
// miss the expected points.
class CameraHeadless : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::SetSize(1080, 1920);
    GameObject* go = scene.CreateObject("Main Camera");
    go->SetTag("MainCamera");
    go->transform()->SetPosition({5, 2, -10});
    go->transform()->SetEulerAngles({10, 20, 0});
    camera = go->AddComponent<Camera>();
  }
  Scene scene;
  Camera* camera = nullptr;
};

TEST_F(CameraHeadless, WorldToScreenAndBackAgree) {
  EXPECT_EQ(Camera::Main(), camera);
  // The projections below work with no 2D overlay in the scene.
  EXPECT_FALSE(scene.GetSubsystem<Overlay2D>());
  // The point straight ahead lands in the middle of the screen.
  Vector3 ahead = camera->transform()->Position() + camera->transform()->Forward() * 7.0f;
  Vector3 s = camera->WorldToScreenPoint(ahead);
  EXPECT_NEAR(s.x, 540, 0.05);
  EXPECT_NEAR(s.y, 960, 0.05);
  // The z of a screen point is its distance along the camera's forward axis in world units, here
  // the 7 used to build the point.
  EXPECT_NEAR(s.z, 7, 1e-4);
  // Right and up in the camera are right and up on screen (origin bottom left).
  Vector3 right = camera->WorldToScreenPoint(ahead + camera->transform()->Right());
  Vector3 up = camera->WorldToScreenPoint(ahead + camera->transform()->Up());
  EXPECT_GT(right.x, s.x);
  EXPECT_NEAR(right.y, s.y, 0.5);
  EXPECT_GT(up.y, s.y);
  // Screen points and distances round-trip through ScreenToWorldPoint and the ray.
  for (Vector3 screen : {Vector3(0, 0, 3), Vector3(1080, 1920, 50), Vector3(200, 1500, 12.5f)}) {
    Vector3 world = camera->ScreenToWorldPoint(screen);
    Vector3 back = camera->WorldToScreenPoint(world);
    EXPECT_NEAR(back.x, screen.x, 0.05);
    EXPECT_NEAR(back.y, screen.y, 0.05);
    EXPECT_NEAR(back.z, screen.z, 1e-3);
    Ray ray = camera->ScreenPointToRay({screen.x, screen.y});
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5);
    // The point of the ray nearest to world. The dot product is a distance along the ray only
    // because the direction has unit length. The depth in screen.z would not do, since off the
    // centre the ray is longer than the depth.
    Vector3 onRay = ray.origin + ray.direction * glm::dot(world - ray.origin, ray.direction);
    EXPECT_LT(glm::distance(onRay, world), 1e-3f);
  }
  // Behind the camera z is negative.
  EXPECT_LT(
      camera->WorldToScreenPoint(camera->transform()->Position() - camera->transform()->Forward())
          .z,
      0);
}

TEST_F(CameraHeadless, NoIconsWithoutARenderer) {
  ContentLibrary library(std::filesystem::temp_directory_path());
  const Template& t = library.AddTemplate(
      "templates/icon.json",
      nlohmann::json::parse(
          R"({"name": "P", "components": [{"type": "MeshRenderer", "mesh": "Box"}]})"));
  Texture2D icon;
  EXPECT_FALSE(RenderItemIcon(t, 16, icon));
  // A failed call must leave the texture empty.
  EXPECT_EQ(icon.width, 0);
}

TEST_F(CameraHeadless, ProjectionFollowsTheScreenAspect) {
  Vector3 p = camera->transform()->Position() + camera->transform()->Forward() * 10.0f +
              camera->transform()->Right();
  // Viewport x runs from 0 to 1 with the middle at 0.5, so subtracting 0.5 gives the offset from
  // the centre.
  float portrait = camera->WorldToViewportPoint(p).x;
  Screen::SetSize(1920, 1080);
  // Same point and untouched camera: the aspect, going from 0.5625 to about 1.78, must be picked
  // up from the screen.
  float landscape = camera->WorldToViewportPoint(p).x;
  Screen::SetSize(1080, 1920);
  EXPECT_GT(portrait - 0.5f, landscape - 0.5f);  // a wider screen shows more, so the offset shrinks
  EXPECT_NEAR(camera->Aspect(), 1080.0f / 1920.0f, 1e-6);
}

TEST_F(CameraHeadless, VisibilityFollowsCamerasLayersAndEnabling) {
  // The renderers share one mesh and differ only in position until a test step changes a single
  // property, so each failed visibility has one cause.
  auto make = [&](const char* name, const Vector3& pos) {
    GameObject* go = scene.CreateObject(name);
    go->transform()->SetPosition(pos);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = primitives::Shared("Capsule");
    return r;
  };
  Vector3 ahead = camera->transform()->Position() + camera->transform()->Forward() * 20.0f;
  MeshRenderer* front = make("Front", ahead);
  MeshRenderer* behind =
      make("Behind", camera->transform()->Position() - camera->transform()->Forward() * 5.0f);
  MeshRenderer* far =
      make("Far", camera->transform()->Position() + camera->transform()->Forward() * 2000.0f);
  MeshRenderer* hidden = make("OtherLayer", ahead);
  hidden->gameObject()->SetLayer(9);
  // Clears bit 9 alone, so layer 9 is culled and the other layers stay in view. The hidden object
  // stands exactly where the visible one does.
  camera->cullingMask = LayerMask(~(1u << 9));
  MeshRenderer* empty = make("Empty", ahead);
  empty->mesh.reset();
  // Visibility is read after a tick, once the new objects and the mask have been taken into
  // account.
  scene.Tick(1.0f / 60.0f);
  EXPECT_TRUE(front->IsVisible());
  EXPECT_FALSE(behind->IsVisible());
  EXPECT_FALSE(far->IsVisible());
  EXPECT_FALSE(hidden->IsVisible());
  EXPECT_FALSE(empty->IsVisible());
  // A box straddling the edge of the view still counts.
  front->transform()->SetPosition(ahead + camera->transform()->Right() * 200.0f);
  // The centre now lies 200 to the side at a depth of only 20, outside the view. The large scale
  // makes the bounds reach back into it, so a test of the centre alone would wrongly cull the
  // object.
  front->transform()->SetLocalScale(Vector3(420));
  scene.Tick(1.0f / 60.0f);
  EXPECT_TRUE(front->IsVisible());
  // No enabled camera: nothing is visible.
  camera->SetEnabled(false);
  scene.Tick(1.0f / 60.0f);
  EXPECT_FALSE(front->IsVisible());
  // The tag is still set, but a disabled camera does not count as the main one.
  EXPECT_EQ(Camera::Main(), nullptr);
  camera->SetEnabled(true);
  front->gameObject()->SetActive(false);
  EXPECT_FALSE(front->IsVisible());
}

}  // namespace
}  // namespace scrap
