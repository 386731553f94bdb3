/*
 * Keeps a frame-by-frame record of one driving attempt and turns it into JSON. Begin wipes the old
 * record and lists the car's active parts; Watch then compares each part and the forward speed
 * with the frame before, logging breaks, damage and sudden stops. Once the blow-up starts, Watch
 * stores a final snapshot and ignores later calls, so the totals stay as they were at that moment.
 * Report can be asked at any time and carries the snapshot only if there is one.
 */
#include "app/AutoplayWitness.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "game/car/CarController.h"
#include "game/car/CarPart.h"
#include "game/core/PitStop.h"
#include "game/core/StageController.h"
#include "game/enemies/Zombie.h"
#include "platform/Physics.h"
#include "platform/Spline.h"

namespace scrap {

namespace {

constexpr float kNearZombie = 8.0f;  // units from the car that count as "around it"
constexpr float kSuddenStop = 5.0f;  // forward speed lost in one frame that counts as a bump

double Round2(double v) { return std::round(v * 100.0) / 100.0; }

// The solid things (not the car, not the road it drives on) within radius of a point, by name,
// each with what holds it and its layer.
nlohmann::json SolidsAround(const Vector3& centre, float radius, int roadLayer) {
  std::map<std::string, int> counts;
  for (Collider* c : Physics::OverlapSphere(centre, radius)) {
    GameObject* go = c->gameObject();
    if (c->IsTrigger() || go->Layer() == roadLayer || go->GetComponentInParent<CarController>() ||
        go->GetComponentInParent<CarPart>())
      continue;
    const Transform* root = go->transform();
    while (root->Parent()) root = root->Parent();
    ++counts[root->gameObject()->Name() + " (layer " + std::to_string(go->Layer()) + ")"];
  }
  return counts;
}

}  // namespace

// Assigning a fresh object resets every field at once, so nothing from the last attempt, such as a
// set ended_, leaks into this one.
void AutoplayWitness::Begin(const CarController* car, const StageController* stage, double now) {
  *this = AutoplayWitness();
  started_ = now;
  roadLayer_ = Layers::NameToLayer("Road");
  if (stage) {
    const PitStop* pit = stage->pitStop.Get();
    const SplineComputer* spline = stage->spline.Get();
    if (pit) startZ_ = pit->transform()->Position().z;
    if (spline && spline->PointCount() > 0)
      endZ_ = spline->GetPointPosition(spline->PointCount() - 1).z;
  }
  if (!car) return;
  for (const auto& ref : car->parts) {
    const CarPart* p = ref.Get();
    if (!p || !p->gameObject()->ActiveInHierarchy()) continue;
    parts_.push_back({ref, p->gameObject()->Name(),
                      static_cast<int>(p->partType), p->hitPoints, false});
    built_.push_back(p->gameObject()->Name());
  }
}

// Start 10, end 210 and z 60 give 0.25. The result isn't clamped, so a car behind the start reads
// below 0; without a stretch of positive length it is 0, which also avoids dividing by zero.
double AutoplayWitness::StageFraction(float z) const {
  return endZ_ > startZ_ ? Round2((z - startZ_) / (endZ_ - startZ_)) : 0.0;
}

void AutoplayWitness::Watch(const CarController* car, double now) {
  if (!car || ended_) return;
  const double t = Round2(now - started_);
  const float z = car->transform()->Position().z;
  float frameDamage = 0;
  for (PartSeen& seen : parts_) {
    if (seen.lost) continue;
    const CarPart* p = seen.part.Get();
    // A part that no longer exists counts as having 0 hit points, so all it had left is added as
    // damage.
    const float hp = p ? p->hitPoints : 0.0f;
    // Overkill is left out: a part going from 10 to -15 adds 10, not 25. A rise in hit points adds
    // nothing.
    if (hp < seen.hitPoints) frameDamage += seen.hitPoints - std::max(hp, 0.0f);
    seen.hitPoints = hp;
    if (!p || p->IsDestroyed()) {
      seen.lost = true;
      broken_.push_back({{"part", seen.name}, {"t", t}, {"at", StageFraction(z)}});
    }
  }
  damageTaken_ += frameDamage;
  // Each frame keeps 98% of the old sum, so a hit of 100 still weighs about 30 after 60 frames.
  recentDamage_ = recentDamage_ * 0.98f + frameDamage;
  // A sudden stop: note the solid things just ahead of the car that are not the car.
  if (lastSpeed_ - car->forwardVelocity > kSuddenStop && bumps_.size() < 8) {
    // With radius 2.5 around a point 2 units ahead in z, the search spans from 0.5 behind the
    // car's position to 4.5 ahead.
    const Vector3 ahead = car->transform()->Position() + Vector3(0, 0, 2);
    const nlohmann::json what = SolidsAround(ahead, 2.5f, roadLayer_);
    bumps_.push_back({{"t", t}, {"at", StageFraction(z)}, {"from", Round2(lastSpeed_)},
                      {"to", Round2(car->forwardVelocity)}, {"what", what}});
  }
  lastSpeed_ = car->forwardVelocity;  // about a second's memory at 60 frames
  if (!car->blowUpRoutine.IsRunning() && !car->isDead) return;
  // The blow-up has begun: what brought it on, before it takes the rest apart.
  ended_ = true;
  bool coreLost = false;
  for (const PartSeen& seen : parts_) coreLost |= seen.lost && seen.type == static_cast<int>(PartType::Core);
  // Stall is tested first, so it wins even when a core part is lost too.
  const char* cause = car->slowDeathTimer > car->slowDeathTime ? "stall"
                      : coreLost                               ? "core"
                                                               : "other";
  std::map<std::string, int> near;
  int exploding = 0;
  const Vector3 at = car->transform()->Position();
  for (const Zombie* zombie : Zombie::Active()) {
    if (glm::distance(zombie->MainPosition(), at) > kNearZombie) continue;
    ++near[zombie->gameObject()->Name()];
    exploding += zombie->isExploding;
  }
  nlohmann::json alive = nlohmann::json::array();
  for (const PartSeen& seen : parts_) {
    if (!seen.lost) alive.push_back(seen.name);
  }
  end_ = {{"cause", cause},         {"t", t},
          {"at", StageFraction(z)}, {"y", Round2(at.y)},
          {"speed", Round2(car->forwardVelocity)},
          {"recentDamage", Round2(recentDamage_)},
          {"pitch", Round2(car->transform()->EulerAngles().x)},
          {"zombiesNear", near},    {"exploding", exploding},
          {"touching", SolidsAround(at, 3.0f, roadLayer_)},
          {"partsLeft", alive}};
}

nlohmann::json AutoplayWitness::Report() const {
  nlohmann::json out = {{"built", built_}, {"broken", broken_}, {"bumps", bumps_}};
  if (!end_.is_null()) out["end"] = end_;
  return out;
}

}  // namespace scrap
