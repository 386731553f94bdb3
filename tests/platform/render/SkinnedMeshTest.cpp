/*
 * Checks that a skinned mesh follows its bones wherever the bent shape is used: baked vertices,
 * bounds, camera visibility, particle emission and drawn pixels. StripMesh builds a ten-vertex
 * strip as JSON, Figure wraps it in a template with two joints, and the tests instantiate that
 * through a ContentLibrary and turn the Arm joint by 90 degrees about z. The turn takes a point
 * (x, y) fixed to the arm to (1 - y, 1 + x), so the top right corner (0.2, 2) lands on (-1, 1.2).
 * Faulty bone lists go through Validate instead, and the test that draws is skipped where no GL
 * context can be made.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/Engine.h"
#include "platform/Render.h"
#include "platform/render/RenderTestUtil.h"
#include "ExpectNear.h"

using scrap::test::ExpectNear;

using namespace scrap;
using nlohmann::json;

namespace {

// A strip 0.4 wide from y = 0 to y = 2 facing -z: the lower half rides on "Hips", the upper
// half on "Hips/Arm" (its joint at y = 1), the middle row half on each.
json StripMesh() {
  json positions = json::array(), indices = json::array(), bones = json::array(),
       weights = json::array();
  // Two vertices a row, left then right, make the vertex number 2 * row + side: 5 is the right one
  // of the middle row and 9 the top right corner. The tests below index the baked positions this
  // way.
  const float rows[] = {0, 0.5f, 1, 1.5f, 2};
  for (int r = 0; r < 5; ++r) {
    for (float x : {-0.2f, 0.2f}) {
      positions.push_back({x, rows[r], 0});
      if (rows[r] < 1) {
        bones.push_back({0});
        // One entry is enough for a vertex on one bone. The upper rows spell the same thing with
        // zeros up to four entries, so both lengths are read.
        weights.push_back({1});
      } else if (rows[r] == 1) {
        bones.push_back({0, 1});
        weights.push_back({3, 3});  // normalised by the reader
      } else {
        bones.push_back({1, 0, 0, 0});
        weights.push_back({1, 0, 0, 0});
      }
    }
    if (r > 0) {
      // Corners of the band between two rows, going round from the lower left: for r = 1 they are
      // 0, 1, 3 and 2. Four bands of two triangles give 24 indices.
      int a = (r - 1) * 2, b = a + 1, c = a + 3, d = a + 2;
      indices.insert(indices.end(), {a, c, b, a, d, c});  // front faces -z, like the Quad
    }
  }
  return {{"positions", positions},
          {"indices", indices},
          {"boneIndices", bones},
          {"boneWeights", weights}};
}

// The order of the "bones" list gives meaning to the mesh's bone indices: 0 is Hips and 1 is
// Hips/Arm, both paths from the figure's root. Body is a sibling of Hips, not its child, so
// turning a bone leaves the renderer's own transform alone.
json Figure(json mesh) {
  return {
      {"name", "Figure"},
      {"children",
       json::array(
           {{{"name", "Hips"},
             {"children", json::array({{{"name", "Arm"}, {"position", {0, 1, 0}}}})}},
            {{"name", "Body"},
             {"components",
              json::array({{{"type", "SkinnedMeshRenderer"},
                            {"mesh", mesh},
                            {"bones", {"Hips", "Hips/Arm"}},
                            {"rootBone", "Hips"},
                            {"material", {{"shader", "Unlit"}, {"color", {1, 0, 0, 1}}}}}})}}})}};
}

// The library points at a folder that is not there, so the templates and data come from what a
// test adds in memory. Log echo is off while a test lives and comes back in the destructor, which
// also runs after a failed assertion.
class SkinnedMeshTest : public ::testing::Test {
 protected:
  SkinnedMeshTest() : library("/nonexistent-content") { Log::SetEchoToStderr(false); }
  ~SkinnedMeshTest() override { Log::SetEchoToStderr(true); }

  // Points root and arm at the newest figure; earlier ones stay in the scene. The serial number
  // gives each call its own template name, as one test spawns twice from the same library.
  SkinnedMeshRenderer* Spawn(const Vector3& at = Vector3(0),
                             const Quaternion& turn = {1, 0, 0, 0}) {
    const Template& t = library.AddTemplate("templates/figure" + std::to_string(serial++) + ".json",
                                            Figure(StripMesh()));
    root = t.Instantiate(scene, at, turn);
    arm = root->transform()->Find("Hips/Arm");
    return root->transform()->Find("Body")->gameObject()->GetComponent<SkinnedMeshRenderer>();
  }

  ContentLibrary library;
  Scene scene;
  GameObject* root = nullptr;
  Transform* arm = nullptr;
  int serial = 0;
};

TEST_F(SkinnedMeshTest, VerticesFollowTheirBonesByWeightWhereverTheFigureWasBuilt) {
  // Bind poses are taken relative to the renderer, so a figure spawned anywhere bakes alike.
  for (const Vector3& at : {Vector3(0), Vector3(5, -2, 30)}) {
    SCOPED_TRACE(at.z);
    // The figure is also turned by 40 degrees. Baked vertices are in the renderer's own space, so
    // the numbers below hold for both places.
    SkinnedMeshRenderer* r = Spawn(at, math::Euler(0, 40, 0));
    MeshData baked;
    r->BakeMesh(baked);
    ExpectNear(baked.positions[9], {0.2f, 2, 0});  // the authored pose bakes unchanged
    arm->SetLocalRotation(math::Euler(0, 0, 90));
    r->BakeMesh(baked);
    ASSERT_EQ(baked.positions.size(), 10u);
    ExpectNear(baked.positions[1], {0.2f, 0, 0});   // on Hips only
    ExpectNear(baked.positions[9], {-1, 1.2f, 0});  // on Arm: turned about the joint
    // Authored at (0.2, 1.5), half a unit above the joint: 1 - 1.5 is -0.5 and 1 + 0.2 is 1.2.
    ExpectNear(baked.positions[7], {-0.5f, 1.2f, 0});
    ExpectNear(baked.positions[5], {0.1f, 1.1f, 0});  // half each: (0.2, 1) and (0, 1.2)
    EXPECT_EQ(baked.indices.size(), 24u);
    // The bounds hold every skinned vertex.
    Vector3 min, max;
    ASSERT_TRUE(r->WorldBounds(min, max));
    for (const Vector3& p : baked.positions) {
      // The baked points are local and the bounds are in world space, so each point is transformed
      // before it is compared.
      Vector3 w = r->transform()->TransformPoint(p);
      EXPECT_TRUE(glm::all(glm::greaterThanEqual(w, min - 1e-4f)) &&
                  glm::all(glm::lessThanEqual(w, max + 1e-4f)));
    }
  }
}

TEST_F(SkinnedMeshTest, BindPosesComeFromTheAuthoredPoseEvenWhenAnAnimatorWakesFirst) {
  // The clip has a single key at time 0 that holds the arm at 90 degrees, the same turn the other
  // tests make by hand.
  library.AddData(
      "anim/raised.json",
      {{"length", 1},
       {"curves", {{{"path", "Hips/Arm"}, {"property", "rotation"}, {"keys", {{0, 0, 0, 90}}}}}}});
  library.AddData("anim/figure.json",
                  {{"defaultState", "Raised"},
                   {"states", {{{"name", "Raised"}, {"clip", "anim/raised.json"}}}}});
  json figure = Figure(StripMesh());
  // The animator sits before the renderer, so it poses the arm before the renderer wakes.
  figure["components"] = {{{"type", "Animator"}, {"controller", "anim/figure.json"}}};
  GameObject* go = library.AddTemplate("templates/raised.json", figure).Instantiate(scene);
  auto* r = go->transform()->Find("Body")->gameObject()->GetComponent<SkinnedMeshRenderer>();
  MeshData baked;
  r->BakeMesh(baked);
  // Had the bind pose been taken from the arm already raised, the turn would cancel out and this
  // corner would stay at (0.2, 2).
  ExpectNear(baked.positions[9], {-1, 1.2f, 0});
}

TEST_F(SkinnedMeshTest, VisibilityFollowsTheSkinnedBoundsHeadless) {
  SkinnedMeshRenderer* r = Spawn();
  // A narrow camera looking at the spot left of the strip that only the turned arm reaches.
  GameObject* cam = scene.CreateObject("Camera");
  cam->transform()->SetPosition({-1, 1.1f, -3});
  // At a distance of 3 units, 8 degrees cover about 0.42 units around (-1, 1.1). The upright strip
  // ends at x = -0.2, well outside.
  cam->AddComponent<Camera>()->fieldOfView = 8;
  scene.Tick(0.02f);
  EXPECT_FALSE(r->IsVisible());
  arm->SetLocalRotation(math::Euler(0, 0, 90));
  // No tick lies between the turn and this check, so visibility has to come from the bones as they
  // stand now, not from the last frame.
  EXPECT_TRUE(r->IsVisible());
}

TEST_F(SkinnedMeshTest, ParticlesStartOnTheSurfaceAsItStands) {
  SkinnedMeshRenderer* r = Spawn();
  arm->SetLocalRotation(math::Euler(0, 0, 90));
  GameObject* fx = scene.CreateObject("Burst");
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->main.simulationSpace = SimulationSpace::World;
  // With no speed and no tick after Emit, the positions read below are the exact starting points.
  ps->main.startSpeed = {0, 0};
  ps->SetShapeMeshRenderer(r);  // a skinned renderer is taken as its skinned surface
  EXPECT_EQ(ps->shape.shape, ParticleShape::SkinnedMesh);
  ps->Emit(300);
  int onArm = 0;
  for (const Particle& p : ps->Particles()) {
    EXPECT_NEAR(p.position.z, 0, 1e-4f);
    EXPECT_GE(p.position.y, -1e-4f);
    EXPECT_LE(p.position.y, 1.2f + 1e-4f);  // nothing where the arm stood before it turned
    // The upright strip is no wider than 0.2 to either side, so a particle left of -0.3 can only
    // have started on the turned arm.
    onArm += p.position.x < -0.3f;
  }
  // The outer half of the arm, x from -1 to -0.5, is 0.2 of about 0.7 square units of surface.
  // Spread evenly, it alone gets more than 80 of the 300 particles, so 50 leaves room for chance.
  EXPECT_GT(onArm, 50);
}

TEST_F(SkinnedMeshTest, BadBoneDataNamesTheFileAndTheMesh) {
  struct Case {
    const char* what;
    // The edits capture nothing, so the lambdas convert to plain function pointers and the cases
    // fit in a constant table.
    void (*edit)(json&);
  };
  const Case cases[] = {
      {"bone index past the bones", [](json& m) { m["boneIndices"][0] = {2}; }},
      {"weights adding up to 0", [](json& m) { m["boneWeights"][0] = {0}; }},
      {"negative weight", [](json& m) { m["boneWeights"][0] = {-1}; }},
      {"one list short", [](json& m) { m["boneWeights"].erase(0); }},
      {"more indices than weights",
       [](json& m) {
         m["boneIndices"][0] = {0, 1};
       }},
      {"five bones on a vertex",
       [](json& m) {
         // Both lists get five entries, so they agree in length and the limit of four bones a
         // vertex is the one rule broken.
         m["boneIndices"][0] = {0, 0, 0, 0, 0};
         m["boneWeights"][0] = {1, 1, 1, 1, 1};
       }},
      {"weights without indices", [](json& m) { m.erase("boneIndices"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new mesh for each case keeps one case's damage out of the next.
    json mesh = StripMesh();
    c.edit(mesh);
    try {
      library.AddTemplate("templates/bad.json", Figure(mesh)).Validate(scene);
      // Reached only when Validate lets the faulty mesh through.
      ADD_FAILURE() << "accepted";
    } catch (const ContentError& e) {
      EXPECT_EQ(e.File(), "templates/bad.json");
      EXPECT_NE(e.Where().find("/mesh"), std::string::npos) << e.what();
    }
  }
}

TEST(SkinnedMeshOffscreen, TheVertexShaderBendsTheStripWithItsBone) {
  Scene scene;
  auto window = test::OpenTestWindow(scene, 96, 96);
  // The skip comes before log echo is turned off. There is no fixture to restore it here, so the
  // last line of the test does that.
  if (!window) GTEST_SKIP() << "no GL context can be created here";
  Log::SetEchoToStderr(false);
  ContentLibrary library("/nonexistent-content");
  GameObject* figure =
      library.AddTemplate("templates/figure.json", Figure(StripMesh())).Instantiate(scene);
  Transform* arm = figure->transform()->Find("Hips/Arm");
  GameObject* cam = scene.CreateObject("Camera");
  cam->transform()->SetPosition({0, 1, -6});
  auto* camera = cam->AddComponent<Camera>();
  camera->fieldOfView = 40;
  camera->backgroundColor = {0, 0, 0, 1};
  // Screen points and Frame::At both count y from the bottom, so the projected point needs no
  // flip.
  auto pixel = [&](const test::Frame& f, const Vector3& world) {
    Vector3 s = camera->WorldToScreenPoint(world);
    return f.At(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  const Color red{1, 0, 0, 1}, black{0, 0, 0, 1};
  scene.Tick(1.0f / 60.0f);
  test::Frame upright = test::ReadFrame(*window);
  EXPECT_TRUE(test::Near(pixel(upright, {0, 1.8f, 0}), red));
  // This spot is empty while the strip stands upright and covered once it bends: it is where the
  // arm's point (0.1, 1.8) goes.
  EXPECT_TRUE(test::Near(pixel(upright, {-0.8f, 1.1f, 0}), black));

  arm->SetLocalRotation(math::Euler(0, 0, 90));
  // The turn changes the picture only when a new frame is drawn, so this tick has to come before
  // the second read.
  scene.Tick(1.0f / 60.0f);
  test::Frame bent = test::ReadFrame(*window);
  EXPECT_TRUE(test::Near(pixel(bent, {0, 0.5f, 0}), red));  // the lower half stays
  EXPECT_TRUE(test::Near(pixel(bent, {-0.8f, 1.1f, 0}), red));
  EXPECT_TRUE(test::Near(pixel(bent, {0, 1.8f, 0}), black));
  std::string png = (std::filesystem::path(testing::TempDir()) / "skinned-strip.png").string();
  EXPECT_TRUE(window->SavePng(png));
  Log::SetEchoToStderr(true);
}

}  // namespace
