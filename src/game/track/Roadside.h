// The scenery beside each stage's road: far hills or a skyline, dead trees and ruins, fences,
// poles, wrecks and signs at the edge, in the level's colours.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/track/RoadsidePlan.h"
#include "platform/Engine.h"
#include "platform/Render.h"

namespace scrap {

class SplineComputer;

/// On one scene object. Whenever the set of live stage roads changes it lays the props out
/// again along each of them, reusing its own inactive objects; one mesh per kind and theme,
/// one material, so each kind in view is one instanced draw. Props have no colliders and sit
/// on the default layer: nothing here touches physics or navigation.
class Roadside : public Component {
 public:
  /// The table's content path (format in docs/notes/roadside.md).
  std::string table = "data/roadside.json";
  std::shared_ptr<Material> material;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  /// Lays out the props for these roads (each with the name of its level's sky), keeping the
  /// ground around the garage clear when it is given.
  void Layout(const std::vector<std::pair<const SplineComputer*, std::string>>& roads,
              const Vector3* garage = nullptr);
  int ActiveProps() const;
  const RoadsideTable& Table() const { return table_; }

 private:
  /// What a layout depends on, per live road: compared every frame, so it holds no text.
  struct Road {
    uint64_t id;
    const SplineComputer* spline;
    int points;
    uint32_t version;  // the road's points laid again
    const Material* sky;
    Vector3 garage{0};
    bool operator==(const Road&) const = default;
  };
  /// The live roads into out (cleared first; its storage is kept from frame to frame).
  void LiveRoads(std::vector<Road>& out) const;
  GameObject* TakeProp();

  RoadsideTable table_;
  std::map<std::pair<int, std::string>, std::shared_ptr<MeshData>> meshes_;
  std::vector<Ref<GameObject>> props_;
  size_t used_ = 0;
  std::vector<Road> laidOut_;
  std::vector<Road> live_;
  int dumpId_ = 0;
  bool warnedFull_ = false;
};

}  // namespace scrap
