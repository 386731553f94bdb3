// What the built-in player saw of a lost stage: what ended the car, where on the stage, what
// it was built of and what stood around it, for the stage-end line.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/Object.h"

namespace scrap {

class CarController;
class CarPart;
class StageController;

/// Watches the car frame by frame during one attempt; Report() tells how it ended.
class AutoplayWitness {
 public:
  /// A new attempt on stage starts (the car has just left its pit stop).
  void Begin(const CarController* car, const StageController* stage, double now);
  /// Called every frame while the attempt runs.
  void Watch(const CarController* car, double now);
  /// The attempt's record: the car's build, what broke and when, and, once its blow-up began,
  /// the cause, the place along the stage (0 start pit stop, 1 end one) and the zombies near.
  nlohmann::json Report() const;
  /// Hit points the car's parts lost in the attempt so far (before its blow-up began).
  float DamageTaken() const { return damageTaken_; }
  /// Parts broken in the attempt so far (before its blow-up began).
  int PartsBroken() const { return static_cast<int>(broken_.size()); }

 private:
  // Followed by identity: a car has several parts of one name (blocks, wheels), and a broken
  // part leaves the car's part lists in the frame it breaks.
  struct PartSeen {
    Ref<CarPart> part;
    std::string name;
    int type = 0;
    float hitPoints = 0;
    bool lost = false;
  };
  double StageFraction(float z) const;

  std::vector<PartSeen> parts_;
  nlohmann::json built_ = nlohmann::json::array();
  nlohmann::json broken_ = nlohmann::json::array();
  nlohmann::json end_;
  nlohmann::json bumps_ = nlohmann::json::array();  // sudden stops and what stood there
  double started_ = 0;
  float startZ_ = 0, endZ_ = 0;
  float lastSpeed_ = 0;
  float recentDamage_ = 0;  // damage taken over the last few seconds, faded
  float damageTaken_ = 0;
  bool ended_ = false;
  int roadLayer_ = -1;
};

}  // namespace scrap
