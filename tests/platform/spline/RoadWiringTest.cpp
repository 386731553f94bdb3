#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Spline.h"

using namespace scrap;

namespace {

// A 40-unit straight road at height 2, built the way stage content builds it.
const char* kRoad = R"({
  "name": "Road", "layer": "Road",
  "components": [
    {"type": "SplineComputer", "interpolation": "Linear",
     "points": [{"position": [0, 2, 0]}, {"position": [0, 2, 20]}, {"position": [0, 2, 40]}]},
    {"type": "SplineMesh", "channels": [{"name": "Surface", "count": 4,
                                          "profile": [[-3, 0], [3, 0]]}]},
    {"type": "MeshRenderer", "material": "materials/road.json"},
    {"type": "MeshCollider"}
  ]
})";

TEST(RoadWiringTest, RoadIsDrawnAndCollidesWithTheExtrudedMesh) {
  Scene scene;
  ContentLibrary library(SCRAPLINE_SOURCE_CONTENT);
  Physics::LoadSettings(library.GetData("physics.json"));
  const Template& t = library.AddTemplate("templates/test_road.json", nlohmann::json::parse(kRoad));
  GameObject* road = t.Instantiate(scene);
  ASSERT_NE(road, nullptr);
  auto* mesh = road->GetComponent<SplineMesh>();
  auto* renderer = road->GetComponent<MeshRenderer>();
  auto* collider = road->GetComponent<MeshCollider>();
  ASSERT_TRUE(mesh && renderer && collider);
  EXPECT_EQ(renderer->mesh.get(), &mesh->Mesh());
  EXPECT_EQ(collider->Mesh(), &mesh->Mesh());
  EXPECT_GT(mesh->Mesh().TriangleCount(), 0);
  scene.Tick(0.02f);

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, 30}, {0, -1, 0}, hit, 50.0f, Layers::GetMask({"Road"})));
  EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);
  EXPECT_EQ(hit.collider, collider);

  // Moving a point rebuilds the mesh; the collider follows the new surface.
  road->GetComponent<SplineComputer>()->SetPointPosition(2, {0, 6, 40});
  scene.Tick(0.02f);
  scene.Tick(0.02f);
  ASSERT_TRUE(Physics::Raycast({0, 10, 39}, {0, -1, 0}, hit, 50.0f, Layers::GetMask({"Road"})));
  EXPECT_GT(hit.point.y, 5.0f);
}

// A skirt below the road that does not collide is drawn, but the collider and the
// navigation build only see the road.
TEST(RoadWiringTest, ChannelsLeftOutOfTheCollisionMeshAreOnlyDrawn) {
  Scene scene;
  ContentLibrary library(SCRAPLINE_SOURCE_CONTENT);
  Physics::LoadSettings(library.GetData("physics.json"));
  nlohmann::json json = nlohmann::json::parse(kRoad);
  json["components"][1]["channels"].push_back(nlohmann::json::parse(
      R"({"name": "Skirt", "count": 4, "profile": [[3, 0], [3, -5], [-3, -5], [-3, 0]],
          "collide": false})"));
  GameObject* road = library.AddTemplate("templates/test_skirt.json", json).Instantiate(scene);
  ASSERT_NE(road, nullptr);
  auto* mesh = road->GetComponent<SplineMesh>();
  auto* collider = road->GetComponent<MeshCollider>();
  EXPECT_EQ(mesh->Mesh().TriangleCount(), 4 * 2 + 4 * 3 * 2);
  const MeshData& collision = mesh->CollisionMesh();
  EXPECT_EQ(collider->Mesh(), &collision);
  ASSERT_EQ(collision.TriangleCount(), 4 * 2);
  // The road's own triangles, the same corners as in the drawn mesh.
  for (int i = 0; i < 4 * 2 * 3; ++i) {
    EXPECT_EQ(collision.positions[collision.indices[static_cast<size_t>(i)]],
              mesh->Mesh().positions[mesh->Mesh().indices[static_cast<size_t>(i)]]);
  }
  scene.Tick(0.02f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, 30}, {0, -1, 0}, hit, 50.0f, Layers::GetMask({"Road"})));
  EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);
  EXPECT_FALSE(Physics::Raycast({10, -1, 30}, {-1, 0, 0}, hit, 50.0f, Layers::GetMask({"Road"})))
      << "the skirt's side does not collide";

  // A rebuild keeps the split; with every channel colliding again, the collider gets the mesh.
  road->GetComponent<SplineComputer>()->SetPointPosition(2, {0, 6, 40});
  mesh->RebuildImmediate();
  EXPECT_EQ(mesh->CollisionMesh().TriangleCount(), 4 * 2);
  EXPECT_GT(mesh->CollisionMesh().positions.back().y, 5.0f);
  mesh->channels[1].collide = true;
  mesh->RebuildImmediate();
  EXPECT_EQ(&mesh->CollisionMesh(), &mesh->Mesh());
  EXPECT_EQ(collider->Mesh(), &mesh->Mesh());
}

}  // namespace
