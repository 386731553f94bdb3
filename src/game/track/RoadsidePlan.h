// The roadside's table (prop shapes, layers, a theme per sky) and the plain rules that turn a
// stage's road into prop placements and a prop into a flat-shaded mesh.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/Engine.h"

namespace scrap {

/// One box, cylinder or sphere of a prop, coloured with one of the theme's tones.
struct RoadsidePart {
  std::string shape = "Box";
  Vector3 size{1}, offset{0}, rotation{0};
  std::string tone;
  float shade = 1.0f;
};

struct RoadsideKind {
  std::string name;
  std::vector<RoadsidePart> parts;
};

/// A band beside the road: its distance range, spacing and which kinds stand in it.
struct RoadsideLayer {
  std::string name;
  float minDistance = 10, maxDistance = 20;
  float spacing = 10;
  float scaleMin = 1, scaleMax = 1;
  std::vector<std::string> kinds;
};

struct RoadsideTheme {
  std::map<std::string, Color> tones;
  /// Kinds this theme leaves out (a city skyline instead of hills ...).
  std::vector<std::string> without;
  float density = 1.0f;
};

struct RoadsideTable {
  std::vector<RoadsideKind> kinds;
  std::vector<RoadsideLayer> layers;
  /// By sky material name; "default" for a sky the table does not name.
  std::map<std::string, RoadsideTheme> themes;
  /// The side away from the play camera, where the backdrop stands.
  Vector3 awayDirection{-1, 0, 0};
  /// No prop stands closer than this to any point of the road.
  float roadClearance = 5.0f;
  /// Nothing but the far layer stands this close to the garage, whose camera looks from close
  /// by and over the car.
  float garageClearance = 40.0f;
  int maxPropsPerRoad = 400;
  /// Props made once at the start and reused; a layout needing more leaves the rest out.
  int poolSize = 800;

  int KindIndex(const std::string& name) const;
  const RoadsideTheme& ThemeFor(const std::string& skyName) const;
};

struct RoadsidePlacement {
  int kind = 0;
  Vector3 position{0};
  float yaw = 0;
  float scale = 1;
};

/// Reads the table; a bad field is a ContentError naming file and field.
RoadsideTable ParseRoadsideTable(const nlohmann::json& json, const std::string& file);

/// Props along a road given as points in order, on the away side, none near the garage at
/// garage (when given); the same seed gives the same roadside. Its own random stream, so the
/// game's seeded numbers do not move.
std::vector<RoadsidePlacement> PlanRoadside(const RoadsideTable& table, const RoadsideTheme& theme,
                                            const std::vector<Vector3>& road, uint32_t seed,
                                            const Vector3* garage = nullptr);

/// The kind's parts in the theme's tones, one normal per face (flat shading).
std::shared_ptr<MeshData> BuildRoadsideMesh(const RoadsideKind& kind, const RoadsideTheme& theme);

}  // namespace scrap
