// Materials, their content files and the components that name materials and meshes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "e2e/RunExe.h"
#include "platform/Engine.h"
#include "platform/Render.h"

namespace scrap {
namespace {

// Exercises materials at three levels: values set in code, JSON files read through the content
// library, and components built from templates that refer to materials and meshes. The file-based
// tests write into a temporary folder made by the fixture and open a ContentLibrary on it.
// MaterialLibrary::Load is static and takes only a relative path, so the library and scene are
// constructed before it is called. Another test walks the game's own material folder, and the last
// one checks the geometry of the built-in shapes.
class ContentFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests run in parallel processes, where the same fixture address is common.
    root = std::filesystem::path(test::MakeTempDir("render-content"));
    // An output stream does not create folders, so without this the writes to materials/ would
    // fail silently and the load tests would find no files.
    std::filesystem::create_directories(root / "materials");
  }
  // Runs after the test body has returned, so the ContentLibrary declared there is already gone
  // when its folder is deleted.
  void TearDown() override { std::filesystem::remove_all(root); }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // caller loads it. An existing file is replaced.
  void Write(const std::string& path, const std::string& text) {
    std::ofstream(root / path) << text;
  }
  std::filesystem::path root;
};

TEST(Material, PropertiesDefaultsAndCopies) {
  Material sky(ShaderKind::Sky);
  // An unset float reads as 0 and an unset colour as white, without an error. A misspelt property
  // name therefore goes unnoticed unless HasProperty, HasFloat or HasColor is asked.
  EXPECT_EQ(sky.GetFloat("_Missing"), 0.0f);
  EXPECT_EQ(sky.GetColor("_Missing"), Color::White());
  EXPECT_FALSE(sky.HasProperty("_SkyColor2"));
  sky.SetColor("_SkyColor2", {0.1f, 0.2f, 0.3f, 1});
  // Setting the same name again must replace the entry, which is why the count below is 1 and not
  // 2.
  sky.SetColor("_SkyColor2", {0.4f, 0.5f, 0.6f, 1});
  sky.SetFloat("_HorizonSharpness", 2);
  sky.name = "Sky";
  EXPECT_EQ(sky.Colors().size(), 1u);
  Material copy(sky);
  copy.name = "Mat_LerpingSky";
  // Changing the copy must leave the source at its second colour, so the property storage cannot
  // be shared between the two.
  copy.SetColor("_SkyColor2", {1, 0, 0, 1});
  EXPECT_EQ(sky.GetColor("_SkyColor2"), Color(0.4f, 0.5f, 0.6f, 1));
  EXPECT_EQ(copy.Shader(), ShaderKind::Sky);
  EXPECT_EQ(copy.GetFloat("_HorizonSharpness"), 2);
  // Properties are copied but the identity is not: each material keeps an id of its own.
  EXPECT_NE(copy.InstanceId(), sky.InstanceId());
  Material assigned;
  // Assignment goes through a different path from copy construction, so it is checked on a
  // material that already exists.
  assigned = copy;
  EXPECT_EQ(assigned.GetColor("_SkyColor2"), Color(1, 0, 0, 1));
  EXPECT_FALSE(sky.IsTransparent());
  for (ShaderKind k : {ShaderKind::Transparent, ShaderKind::ForceField, ShaderKind::Particle}) {
    EXPECT_TRUE(Material(k).IsTransparent()) << ShaderName(k);
  }
}

TEST_F(ContentFolder, MaterialFilesAreSharedAndCheckedOnLoad) {
  // The last two hex digits are the alpha: 80 is 128 of 255, about 0.502, which the check on
  // GetMainColor expects.
  Write("materials/flag.json", R"({"shader": "Transparent", "color": "#FF000080",
                                   "floats": {"_Transparency": 0.25}})");
  Write("materials/bad_shader.json", R"({"shader": "Glossy"})");
  Write("materials/bad_float.json", R"({"floats": {"_Transparency": "half"}})");
  Write("materials/unknown_field.json", R"({"shade": "Lit"})");
  // The JSON stops after the colon, so this case fails in the parser, while the three before it
  // parse and fail on their content.
  Write("materials/syntax.json", R"({"shader": )");
  ContentLibrary library(root);
  Scene scene;
  std::shared_ptr<Material> a = MaterialLibrary::Load("materials/flag.json");
  std::shared_ptr<Material> b = MaterialLibrary::Load("materials/flag.json");
  // Comparing shared pointers compares addresses: the second load has to return the same object,
  // not an equal one.
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->name, "flag");
  EXPECT_EQ(a->Shader(), ShaderKind::Transparent);
  EXPECT_FLOAT_EQ(a->GetFloat("_Transparency"), 0.25f);
  EXPECT_NEAR(a->GetMainColor().a, 128.0f / 255.0f, 1e-6);
  // Besides the four broken files, this covers a file that does not exist and a path that climbs
  // out of the content folder.
  for (const char* bad :
       {"materials/bad_shader.json", "materials/bad_float.json", "materials/unknown_field.json",
        "materials/syntax.json", "materials/missing.json", "../outside.json"}) {
    try {
      MaterialLibrary::Load(bad);
      // Reached only when the load returns normally. An exception of another type is not caught
      // below and fails the test as well.
      ADD_FAILURE() << bad << " loaded";
    } catch (const ContentError& e) {
      EXPECT_FALSE(std::string(e.what()).empty());
    }
  }
}

TEST_F(ContentFolder, RenderComponentsReadTheirFields) {
  Write("materials/road.json", R"({"shader": "Lit", "color": [0.3, 0.3, 0.3]})");
  ContentLibrary library(root);
  Scene scene;
  // The template is handed over as parsed JSON, so its path is only a name here and nothing is
  // written under templates/. Only the road material has to exist as a file.
  const Template& t = library.AddTemplate("templates/stage.json", nlohmann::json::parse(R"({
    "name": "Stage",
    "children": [
      {"name": "Camera", "tag": "MainCamera", "position": [0, 5, -20],
       "components": [{"type": "Camera", "fieldOfView": 40, "nearClipPlane": 0.5, "farClipPlane": 500,
                       "backgroundColor": "#102030"}]},
      {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light", "intensity": 1.2}]},
      {"name": "Road", "components": [{"type": "MeshRenderer", "mesh": "Plane", "material": "materials/road.json"}]},
      {"name": "Rock", "components": [{"type": "MeshRenderer", "mesh": "Sphere", "material": "materials/road.json"}]},
      {"name": "Ramp", "components": [{"type": "MeshRenderer",
          "mesh": {"positions": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "indices": [0, 2, 1]},
          "materials": [{"shader": "Unlit"}, {"shader": "Lit", "color": [0, 1, 0]}]}]},
      {"name": "Aim", "components": [{"type": "LineRenderer", "positions": [[0, 0, 0], [0, 1, 2]],
          "startWidth": 0.2, "endWidth": 0.05, "useWorldSpace": false, "startColor": [1, 1, 1, 1],
          "endColor": [1, 1, 1, 0]}]},
      {"name": "Trail", "components": [{"type": "TrailRenderer", "time": 0.4, "minVertexDistance": 0.2,
          "startWidth": 0.3, "widthMultiplier": 2}]},
      {"name": "Settings", "components": [{"type": "SceneRenderSettings", "fogColor": "#AABBCC",
          "fogStartDistance": 30, "fogEndDistance": 90, "ambientLight": [0.3, 0.3, 0.4],
          "skybox": {"shader": "Sky", "colors": {"_SkyColor2": "#FF0000"}}}]}
    ]
  })"));
  GameObject* root = t.Instantiate(scene);
  ASSERT_TRUE(root);
  auto* cam = scene.Find("Stage/Camera")->GetComponent<Camera>();
  EXPECT_EQ(Camera::Main(), cam);
  EXPECT_EQ(cam->fieldOfView, 40);
  EXPECT_EQ(cam->farClipPlane, 500);
  EXPECT_EQ(scene.Find("Stage/Sun")->GetComponent<Light>()->intensity, 1.2f);
  EXPECT_EQ(Light::Main(), scene.Find("Stage/Sun")->GetComponent<Light>());
  auto* road = scene.Find("Stage/Road")->GetComponent<MeshRenderer>();
  auto* rock = scene.Find("Stage/Rock")->GetComponent<MeshRenderer>();
  EXPECT_EQ(road->SharedMaterial(), rock->SharedMaterial());  // one shared file
  EXPECT_EQ(road->mesh, primitives::Shared("Plane"));
  auto* ramp = scene.Find("Stage/Ramp")->GetComponent<MeshRenderer>();
  EXPECT_EQ(ramp->mesh->TriangleCount(), 1);
  // The JSON gives positions and indices only, so the three normals must have been filled in while
  // loading.
  EXPECT_EQ(ramp->mesh->normals.size(), 3u);
  ASSERT_EQ(ramp->sharedMaterials.size(), 2u);
  // The colour was written with three channels; the missing alpha becomes 1.
  EXPECT_EQ(ramp->sharedMaterials[1]->GetMainColor(), Color(0, 1, 0, 1));
  auto* line = scene.Find("Stage/Aim")->GetComponent<LineRenderer>();
  EXPECT_EQ(line->PositionCount(), 2);
  EXPECT_FALSE(line->useWorldSpace);
  EXPECT_EQ(line->style.endColor.a, 0);
  auto* trail = scene.Find("Stage/Trail")->GetComponent<TrailRenderer>();
  EXPECT_EQ(trail->time, 0.4f);
  EXPECT_EQ(trail->style.widthMultiplier, 2);
  EXPECT_EQ(RenderSettings::FogColor(), Color(0xAA / 255.0f, 0xBB / 255.0f, 0xCC / 255.0f, 1));
  EXPECT_EQ(RenderSettings::FogEndDistance(), 90);
  ASSERT_TRUE(RenderSettings::Skybox());
  EXPECT_EQ(RenderSettings::Skybox()->GetColor("_SkyColor2"), Color(1, 0, 0, 1));

  // A renderer's own material copy leaves the shared one alone.
  Material* own = road->GetMaterial();
  own->SetFloat("_Transparency", 1);
  // The road file sets no _Transparency, so 0 is the default for an unset float and shows that the
  // write did not reach the shared material.
  EXPECT_EQ(rock->SharedMaterial()->GetFloat("_Transparency"), 0);
  EXPECT_EQ(road->GetMaterial(), own);
  EXPECT_EQ(road->SharedMaterial().get(), own);
}

TEST_F(ContentFolder, BadMeshAndMaterialFieldsNameTheFile) {
  ContentLibrary library(root);
  Scene scene;
  struct Case {
    const char* component;
    // Text that the error message has to contain.
    const char* needle;
  };
  // The two mesh cases break different rules: with one position, index 1 is already out of range,
  // and two indices do not make a whole triangle.
  const Case cases[] = {
      {R"({"type": "MeshRenderer", "mesh": "Teapot"})", "Teapot"},
      {R"({"type": "MeshRenderer", "mesh": {"positions": [[0, 0, 0]], "indices": [0, 1, 2]}})",
       "past the last"},
      {R"({"type": "MeshRenderer", "mesh": {"positions": [[0, 0, 0]], "indices": [0, 0]}})",
       "threes"},
      {R"({"type": "MeshRenderer", "material": "materials/none.json"})", "none.json"},
      {R"({"type": "MeshRenderer", "material": 5})", "material"},
      {R"({"type": "Camera", "fieldOfView": "wide"})", "fieldOfView"},
  };
  int i = 0;
  for (const Case& c : cases) {
    std::string path = "templates/bad_" + std::to_string(i++) + ".json";
    // This call stands outside the try block, so an exception here fails the test. The bad field
    // has to be reported by Validate, not when the template is added.
    const Template& t = library.AddTemplate(
        path, nlohmann::json::parse(std::string(R"({"name": "X", "components": [)") + c.component +
                                    "]}"));
    try {
      t.Validate(scene);
      ADD_FAILURE() << c.component << " was accepted";
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.needle), std::string::npos) << e.what();
    }
  }
}

TEST(MaterialContent, ShippedMaterialsLoad) {
  ContentLibrary library(SCRAPLINE_SOURCE_CONTENT);
  Scene scene;
  int count = 0;
  for (auto& entry : std::filesystem::directory_iterator(
           std::filesystem::path(SCRAPLINE_SOURCE_CONTENT) / "materials")) {
    if (entry.path().extension() != ".json") continue;
    std::string rel = "materials/" + entry.path().filename().string();
    EXPECT_NO_THROW(MaterialLibrary::Load(rel)) << rel;
    ++count;
  }
  // Keeps the test from passing when the folder holds no JSON files and the loop checks nothing.
  EXPECT_GT(count, 0);
  auto shield = MaterialLibrary::Load("materials/force_field.json");
  // The names are checked because reading an absent property gives a default instead of an error.
  for (const char* p : {"_Fresnel_Power", "_EdgeSpread", "_CutoutFactor"})
    EXPECT_TRUE(shield->HasFloat(p)) << p;
  auto sky = MaterialLibrary::Load("materials/sky_day.json");
  for (const char* p : {"_SkyColor2", "_SkyColor3"}) EXPECT_TRUE(sky->HasColor(p)) << p;
  EXPECT_TRUE(MaterialLibrary::Load("materials/flag.json")->HasFloat("_Transparency"));
}

TEST(Primitives, ShapesAreClosedAndFaceOutwards) {
  struct Shape {
    const char* name;
    Vector3 min, max;
  };
  // Expected bounds at scale 1: cylinder and capsule are 2 units tall, the plane is 10 by 10 and
  // flat in y, and the quad is flat in z.
  const Shape shapes[] = {
      {"Box", Vector3(-0.5f), Vector3(0.5f)},    {"Cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"Sphere", Vector3(-0.5f), Vector3(0.5f)}, {"Capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"Plane", {-5, 0, -5}, {5, 0, 5}},         {"Quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}}};
  for (const Shape& s : shapes) {
    auto mesh = primitives::Shared(s.name);
    ASSERT_TRUE(mesh) << s.name;
    Vector3 min, max;
    mesh->Bounds(min, max);
    EXPECT_LT(glm::distance(min, s.min), 1e-4f) << s.name;
    EXPECT_LT(glm::distance(max, s.max), 1e-4f) << s.name;
    EXPECT_EQ(mesh->normals.size(), mesh->positions.size());
    EXPECT_EQ(mesh->uvs.size(), mesh->positions.size());
    // Every triangle's winding agrees with its vertex normals (counter-clockwise from outside).
    for (int t = 0; t < mesh->TriangleCount(); ++t) {
      // Each triangle takes three consecutive indices, so triangle 2 reads entries 6 to 8.
      const uint32_t* i = &mesh->indices[static_cast<size_t>(t) * 3];
      // The cross product of two edges points to the side from which the vertices run
      // counter-clockwise, so swapping two indices flips its sign.
      Vector3 face = glm::cross(mesh->positions[i[1]] - mesh->positions[i[0]],
                                mesh->positions[i[2]] - mesh->positions[i[0]]);
      // A triangle without area has no direction; its dot product would be about 0 and fail the
      // strict comparison below.
      if (glm::length(face) < 1e-8f) continue;  // pole slivers
      // The sum need not be normalized, because only the sign of the dot product is used.
      Vector3 n = mesh->normals[i[0]] + mesh->normals[i[1]] + mesh->normals[i[2]];
      ASSERT_GT(glm::dot(face, n), 0) << s.name << " triangle " << t;
    }
  }
  // An unknown shape name gives an empty pointer, not a fallback mesh.
  EXPECT_FALSE(primitives::Shared("Torus"));
}

}  // namespace
}  // namespace scrap
