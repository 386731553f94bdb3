#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/Spline.h"

namespace scrap {
namespace {

class SplineMeshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<SplinePoint> pts;
    for (int i = 0; i < 6; ++i) {
      pts.emplace_back(Vector3(0, i % 2 == 0 ? 0.0f : 2.0f, 10.0f * i));  // hills
    }
    spline->SetPoints(pts);
  }
  Scene scene;
  GameObject* go = scene.CreateObject("Road");
  SplineComputer* spline = go->AddComponent<SplineComputer>();
  SplineMesh* mesh = go->AddComponent<SplineMesh>();
};

TEST_F(SplineMeshTest, CountsFollowChannelsRepeatCountsAndProfiles) {
  struct Case {
    int count, subdivisions;
    std::vector<Vector2> profile;
    int vertices, triangles;
  };
  // rings = count * subdivisions + 1; two vertices per profile edge and ring.
  const Case cases[] = {
      {1, 1, {{-4, 0}, {4, 0}}, 2 * 2, 2},
      {30, 1, {{-4, 0}, {4, 0}}, 31 * 2, 30 * 2},
      {10, 3, {{-4, 0}, {4, 0}}, 31 * 2, 30 * 2},
      {5, 1, {{-4, -1}, {-4, 0}, {4, 0}, {4, -1}}, 6 * 3 * 2, 5 * 3 * 2},
      {0, 1, {{-4, 0}, {4, 0}}, 0, 0},
  };
  // One mesh is reshaped for every case, so leftovers from a larger case would show in the counts.
  // With count 10 and 3 subdivisions there are 31 rings; the flat profile has one edge, giving 62
  // vertices and 60 triangles. A count of 0 gives an empty mesh, not a single ring.
  for (const Case& c : cases) {
    mesh->GetChannel(0).count = c.count;
    mesh->GetChannel(0).subdivisions = c.subdivisions;
    mesh->GetChannel(0).profile = c.profile;
    mesh->RebuildImmediate();
    EXPECT_EQ(static_cast<int>(mesh->Mesh().positions.size()), c.vertices) << c.count;
    EXPECT_EQ(mesh->Mesh().TriangleCount(), c.triangles) << c.count;
    EXPECT_EQ(mesh->Mesh().normals.size(), mesh->Mesh().positions.size());
    EXPECT_EQ(mesh->Mesh().uvs.size(), mesh->Mesh().positions.size());
  }
  // A second channel appends its own strip.
  mesh->GetChannel(0) = SplineMesh::Channel{};
  mesh->GetChannel(0).count = 4;
  SplineMesh::Channel& kerb = mesh->AddChannel("kerb");
  kerb.count = 2;
  // Starting halfway along the spline leaves the number of copies alone, so the kerb still adds 2
  // * 2 triangles to the road's 4 * 2.
  kerb.clipFrom = 0.5;
  mesh->RebuildImmediate();
  EXPECT_EQ(mesh->Mesh().TriangleCount(), 4 * 2 + 2 * 2);
}

TEST_F(SplineMeshTest, TheRoadLiesOnTheSplineAndFacesUp) {
  mesh->GetChannel(0).count = 25;
  mesh->RebuildImmediate();
  const MeshData& m = mesh->Mesh();
  ASSERT_EQ(m.positions.size(), 26u * 2);
  // Each ring stores its left and right vertex side by side, so a step of 2 visits one ring at a
  // time.
  for (size_t i = 0; i < m.positions.size(); i += 2) {
    Vector3 left = m.positions[i], right = m.positions[i + 1];
    Vector3 mid = (left + right) * 0.5f;
    SplineSample on = spline->Project(mid);
    EXPECT_LT(glm::distance(on.position, mid), 1e-3f) << i;
    EXPECT_NEAR(glm::distance(left, right), 8.0f, 1e-3f);
    EXPECT_GT(m.normals[i].y, 0.9f);
  }
  // The first and last rings sit on the end points; copies have equal length along the road.
  EXPECT_LT(glm::distance((m.positions[0] + m.positions[1]) * 0.5f, spline->GetPointPosition(0)),
            1e-4f);
  EXPECT_LT(glm::distance((m.positions[50] + m.positions[51]) * 0.5f, spline->GetPointPosition(5)),
            1e-4f);
  float copy = spline->CalculateLength() / 25.0f;
  for (size_t i = 2; i < m.positions.size(); i += 2) {
    // Projecting the left edges back onto the spline turns two neighbouring rings into percents,
    // whose distance along the curve should be one copy.
    double p0 = spline->Project(m.positions[i - 2]).percent,
           p1 = spline->Project(m.positions[i]).percent;
    EXPECT_NEAR(spline->CalculateLength(p0, p1), copy, copy * 0.02f);
  }
  // Every triangle faces up (counter-clockwise seen from above).
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    Vector3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
            c = m.positions[m.indices[t + 2]];
    EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f);
  }
  EXPECT_FLOAT_EQ(m.uvs[2].y, 1.0f);  // v counts copies
}

TEST_F(SplineMeshTest, MeshIsLocalToItsObjectAndRebuildsWhenTheSplineChanges) {
  // The mesh on a child object, offset from the spline: positions are in the child's space.
  GameObject* child = scene.CreateObject("RoadMesh", go->transform());
  child->transform()->SetLocalPosition({0, 0, 5});
  go->GetComponent<SplineMesh>()->channels.clear();
  auto* m = child->AddComponent<SplineMesh>();
  m->GetChannel(0).count = 5;
  m->RebuildImmediate();
  // The spline starts at the parent's origin and the child sits 5 further on, so the first ring is
  // at -5 in the child's space.
  EXPECT_NEAR(m->Mesh().positions[0].z, -5.0f, 1e-4f);
  uint32_t version = m->Mesh().version;
  // Moving the whole level moves nothing relative to the mesh: no rebuild.
  go->transform()->SetPosition({0, 0, -2000});
  scene.Tick(1.0f / 60.0f);
  EXPECT_EQ(m->Mesh().version, version);
  // New points rebuild it at the end of the frame.
  std::vector<SplinePoint> pts = spline->GetPoints();
  // The old end lies 50 from the parent's origin, so the new one is at 60, which is 55 seen from
  // the child.
  pts.emplace_back(pts.back().position + Vector3(0, 0, 10));
  spline->SetPoints(pts);
  scene.Tick(1.0f / 60.0f);
  EXPECT_NE(m->Mesh().version, version);
  Vector3 lo, hi;
  m->Mesh().Bounds(lo, hi);
  EXPECT_NEAR(hi.z, 60.0f - 5.0f, 1e-3f);
}

// The navigation's copy of the road leaves out rings that lie on the straight line between
// their neighbours: every vertex of the colliding road stays within the tolerance of it, its
// ends are the road's ends, and a skirt that does not collide is not in it.
TEST_F(SplineMeshTest, TheNavigationCopyStaysWithinItsToleranceOfTheRoad) {
  SplineMesh::Channel& road = mesh->GetChannel(0);
  road.count = 60;
  road.subdivisions = 2;
  SplineMesh::Channel& skirt = mesh->AddChannel("skirt");
  skirt.count = 60;
  skirt.profile = {{4, 0}, {4, -6}, {-4, -6}, {-4, 0}};
  skirt.collide = false;
  mesh->RebuildImmediate();
  EXPECT_EQ(&mesh->NavigationMesh(), &mesh->CollisionMesh()) << "no tolerance: the same mesh";

  const MeshData& collision = mesh->CollisionMesh();
  for (float tolerance : {0.01f, 0.05f, 0.2f}) {
    mesh->navigationTolerance = tolerance;
    mesh->EnsureBuilt();
    const MeshData& nav = mesh->NavigationMesh();
    ASSERT_NE(&nav, &collision);
    EXPECT_LT(nav.TriangleCount(), collision.TriangleCount() / 2) << tolerance;
    ASSERT_EQ(nav.positions.size() % 2, 0u);
    // Both sides of the road, as polylines along it: the road's ends are kept, and every vertex
    // of the road lies within the tolerance of the polyline of its side.
    for (size_t side = 0; side < 2; ++side) {
      std::vector<Vector3> line;
      for (size_t v = side; v < nav.positions.size(); v += 2) line.push_back(nav.positions[v]);
      EXPECT_EQ(line.front(), collision.positions[side]);
      EXPECT_EQ(line.back(), collision.positions[collision.positions.size() - 2 + side]);
      for (size_t v = side; v < collision.positions.size(); v += 2) {
        const Vector3 p = collision.positions[v];
        float nearest = 1e30f;
        for (size_t k = 0; k + 1 < line.size(); ++k) {
          const Vector3 d = line[k + 1] - line[k];
          const float t = std::clamp(glm::dot(p - line[k], d) / glm::dot(d, d), 0.0f, 1.0f);
          nearest = std::min(nearest, glm::distance(p, line[k] + t * d));
        }
        EXPECT_LE(nearest, tolerance + 1e-4f) << tolerance << " vertex " << v;
      }
    }
    Vector3 lo, hi;
    nav.Bounds(lo, hi);
    EXPECT_GT(lo.y, -1.0f) << "the skirt is left out";
  }
}

TEST(SplineMeshContent, ReadsChannelsAndJoinsTheRoadLayer) {
  Scene scene;
  // The name has to exist before the template is instantiated: the JSON sets no layer, yet the
  // object must end up on 9.
  Layers::SetName(9, "Road");
  ContentLibrary lib(SCRAPLINE_TEST_DATA);
  nlohmann::json t = nlohmann::json::parse(R"({
    "name": "Stage",
    "components": [
      {"type": "SplineComputer", "points": [[0, 0, 0], [0, 0, 10], [0, 0, 20]]},
      {"type": "SplineMesh", "channels": [
        {"name": "road", "count": 10, "profile": [[-3, 0], [3, 0]], "uvScale": [2, 1]},
        {"name": "kerb", "count": 2, "clipFrom": 0.5, "offset": [0, 0.1], "scale": [0.1, 1],
         "color": [1, 0, 0]}]}]})");
  GameObject* go = lib.AddTemplate("templates/stage.json", t).Instantiate(scene);
  ASSERT_NE(go, nullptr);
  auto* m = go->GetComponent<SplineMesh>();
  EXPECT_EQ(go->Layer(), 9);
  ASSERT_EQ(m->ChannelCount(), 2);
  EXPECT_EQ(m->GetChannel(1).name, "kerb");
  EXPECT_EQ(m->Mesh().TriangleCount(), 10 * 2 + 2 * 2);  // built at creation
  // Vertex 1 is the right end of the first ring, where u is 1 before the uvScale of 2.
  EXPECT_FLOAT_EQ(m->Mesh().uvs[1].x, 2.0f);

  // In turn: a negative count, a profile too short to have an edge, zero subdivisions, an unknown
  // key, and an object where a list belongs.
  for (const char* bad : {R"([{"count": -1}])", R"([{"profile": [[0, 0]]}])",
                          R"([{"subdivisions": 0}])", R"([{"lanes": 2}])", R"({"count": 1})"}) {
    nlohmann::json b = {
        {"name", "Bad"},
        {"components", {{{"type", "SplineMesh"}, {"channels", nlohmann::json::parse(bad)}}}}};
    EXPECT_THROW(lib.AddTemplate("templates/bad.json", b).Validate(scene), ContentError) << bad;
  }
}

}  // namespace
}  // namespace scrap
