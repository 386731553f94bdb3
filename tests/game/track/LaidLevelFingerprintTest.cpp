// A generated level of the longest length, laid from a fixed seed at load and during play,
// comes out bit for bit the same road, road collider and navigation whatever the laying does
// to save time: the figures below were taken from the straightforward build (taken again, with
// the laying unchanged, when the generated levels' hills were made gentler; the navigation's
// since it builds from the road's coarser navigation copy: the same polygons, their heights
// within 5 cm).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "game/core/LevelController.h"
#include "game/core/LevelManager.h"
#include "game/core/MainManager.h"
#include "game/core/StageController.h"
#include "game/track/ProceduralManager.h"
#include "platform/Engine.h"
#include "platform/Nav.h"
#include "platform/Physics.h"
#include "platform/Spline.h"
#include "platform/nav/NavSurfaceData.h"

using namespace scrap;

namespace {

/// FNV-1a over raw bytes: floats are compared by their bits.
struct Fingerprint {
  uint64_t hash = 1469598103934665603ull;
  void Add(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
  }
  template <class T>
  void Add(const std::vector<T>& v) {
    Add(v.data(), v.size() * sizeof(T));
  }
  void Add(float f) { Add(&f, sizeof f); }
  void Add(int i) { Add(&i, sizeof i); }
};

std::string Hex(uint64_t h) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

/// The polygons of every tile, in tile order.
uint64_t NavFingerprint(const NavSurface& surface, int& polygons) {
  Fingerprint f;
  polygons = 0;
  const dtNavMesh* mesh = surface.Data() ? surface.Data()->navMesh : nullptr;
  if (!mesh) return 0;
  for (int i = 0; i < mesh->getMaxTiles(); ++i) {
    const dtMeshTile* tile = mesh->getTile(i);
    if (!tile || !tile->header) continue;
    const dtMeshHeader& h = *tile->header;
    f.Add(h.x);
    f.Add(h.y);
    f.Add(h.layer);
    f.Add(tile->verts, sizeof(float) * 3 * static_cast<size_t>(h.vertCount));
    for (int p = 0; p < h.polyCount; ++p) {
      const dtPoly& poly = tile->polys[p];
      f.Add(poly.verts, sizeof poly.verts);
      f.Add(poly.neis, sizeof poly.neis);
      f.Add(&poly.vertCount, 1);
      f.Add(&poly.areaAndtype, 1);
      f.Add(&poly.flags, sizeof poly.flags);
    }
    f.Add(tile->detailVerts, sizeof(float) * 3 * static_cast<size_t>(h.detailVertCount));
    f.Add(tile->detailTris, 4 * static_cast<size_t>(h.detailTriCount));
    polygons += h.polyCount;
  }
  return f.hash;
}

uint64_t MeshFingerprint(const MeshData& m) {
  Fingerprint f;
  f.Add(m.positions);
  f.Add(m.normals);
  f.Add(m.uvs);
  f.Add(m.colors);
  f.Add(m.indices);
  return f.hash;
}

/// Rays straight down every metre along the road and across it, hitting the road collider.
uint64_t ColliderFingerprint(const SplineComputer& spline, int& hits) {
  Fingerprint f;
  hits = 0;
  const float length = spline.CalculateLength();
  for (float d = 0.5f; d < length; d += 1.0f) {
    const double percent = spline.Travel(0, d);
    const Vector3 at = spline.EvaluatePosition(percent);
    for (float side : {-2.5f, 0.0f, 2.5f}) {
      RaycastHit hit;
      if (!Physics::Raycast(at + Vector3(side, 3, 0), Vector3(0, -1, 0), hit, 10)) continue;
      ++hits;
      f.Add(&hit.point, sizeof hit.point);
      f.Add(&hit.normal, sizeof hit.normal);
    }
  }
  return f.hash;
}

class LaidLevelFingerprintTest : public ::testing::Test {
 protected:
  LaidLevelFingerprintTest() : library(SCRAPLINE_SOURCE_CONTENT) {
    Log::SetEchoToStderr(false);
    Random::InitState(23);
    Physics::LoadSettings(library.GetData("physics.json"));
    GameObject* root = scene.CreateStaged("Root");
    root->AddComponent<MainManager>();
    auto* procedural = root->AddComponent<ProceduralManager>();
    procedural->levelLength = AnimationCurve{{0, 60, 0, 0}};  // the longest the content lays
    GameObject* levels = scene.CreateStaged("Levels", root->transform());
    library.GetTemplate("generated/templates/levels/Level_1.json")
        .BuildStaged(scene, levels->transform());
    manager = levels->AddComponent<LevelManager>();
    manager->levelTemplate.target = &library.GetTemplate("templates/levels/Generated.json");
    scene.Activate(root);
  }
  ~LaidLevelFingerprintTest() override { Log::SetEchoToStderr(true); }

  /// "stage: road mesh, polygons, navigation, collider hits, collider" for each stage of the
  /// newest level, once its surfaces are complete.
  std::string Describe() {
    LevelController* level = manager->levelList.back().Get();
    std::string out;
    for (int s = 1; s <= 3; ++s) {
      StageController* stage = level->Stage(s);
      auto* road = stage->gameObject()->GetComponent<SplineMesh>();
      auto* surface = stage->gameObject()->GetComponent<NavSurface>();
      EXPECT_TRUE(surface->IsComplete()) << "stage " << s;
      int polygons = 0, hits = 0;
      const uint64_t nav = NavFingerprint(*surface, polygons);
      const uint64_t collider = ColliderFingerprint(*stage->spline.Get(), hits);
      out += std::to_string(s) + ": " + Hex(MeshFingerprint(road->Mesh())) + " " +
             std::to_string(polygons) + " " + Hex(nav) + " " + std::to_string(hits) + " " +
             Hex(collider) + "\n";
    }
    return out;
  }

  ContentLibrary library;
  Scene scene;
  LevelManager* manager = nullptr;
};

TEST_F(LaidLevelFingerprintTest, TheLongestLevelLaysTheSameRoadColliderAndNavigation) {
  // At load: the level the car starts on.
  manager->currentLevel = 1;
  for (int frame = 0; frame < 10; ++frame) scene.Tick(1.0f / 60.0f);
  manager->CreateNewLevel(true, 0);
  for (int frame = 0; frame < 60; ++frame) scene.Tick(1.0f / 60.0f);
  const std::string atLoad = Describe();
  // During play: the next level, laid over its frames.
  manager->CreateNewLevel(false, 0);
  for (int frame = 0; frame < 300; ++frame) scene.Tick(1.0f / 60.0f);
  const std::string inPlay = Describe();
  EXPECT_EQ(atLoad,
            "1: f1c670a90baaca61 27 19e7654140735627 1941 2f5c4970ec1bfa8d\n"
            "2: db390514512e7e91 28 2adc23ef340226cb 1965 107475aec07d0c8c\n"
            "3: ca1502c7207121a9 27 ebb7cb7646232823 1941 ac20976cf9355717\n");
  EXPECT_EQ(inPlay,
            "1: 3928cb8b9d15dff1 28 0059078ad465c7db 1974 bb86bf896bbec008\n"
            "2: 8cbc6b72c0ce4499 27 7c840e68ea6952df 1908 bdf6ecf8fc58f81a\n"
            "3: dbc4e912f83a8151 28 ddba0d9e8f9b3b2f 2010 3c0df78a599e298c\n");
}

}  // namespace
