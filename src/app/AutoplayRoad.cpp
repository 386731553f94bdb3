#include "app/AutoplayRoad.h"

#include "game/car/CarController.h"
#include "game/combat/AbilityButton.h"
#include "game/combat/AbilityManager.h"
#include "game/core/MainManager.h"
#include "game/enemies/Zombie.h"
#include "platform/Render.h"
#include "platform/UI.h"

namespace scrap {

namespace {

constexpr int kHoldFinger = 1;          // the thumb that holds the turret down
constexpr double kTapGap = 0.6;         // seconds between a player's taps
constexpr float kCloseAhead = 9.0f;     // units ahead of the car that count as close
constexpr float kBehindStillSeen = 1.0f;  // a zombie this far behind the car is still a threat
constexpr float kCrawlSpeed = 2.0f;     // forward speed of a car held up
constexpr double kCrawlTime = 1.0;      // seconds of crawling before the player reacts

bool OnScreen(const Camera& camera, const Vector3& world) {
  const Vector3 v = camera.WorldToViewportPoint(world);
  return v.z > 0 && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1;
}

}  // namespace

AutoplayRoad::Seen AutoplayRoad::Look(double now, double& slowSince) {
  Seen seen;
  const CarController* car = MainManager::Find(&MainManager::carController);
  const Camera* camera = Camera::Main();
  if (!car || !camera) return seen;
  const Vector3 at = car->transform()->Position();
  for (const Zombie* zombie : Zombie::Active()) {
    if (zombie->currentState == ZombieState::Dead || zombie->currentHP <= 0) continue;
    const Vector3 p = zombie->MainPosition();
    const float ahead = p.z - at.z;
    if (ahead < -kBehindStillSeen || !OnScreen(*camera, p)) continue;
    seen.inView = true;
    seen.close |= ahead < kCloseAhead;
  }
  if (car->forwardVelocity < kCrawlSpeed) {
    if (slowSince < 0) slowSince = now;
    seen.crawling = now - slowSince > kCrawlTime;
  } else {
    slowSince = -1;
  }
  return seen;
}

int AutoplayRoad::Play(UiTestDriver& finger, double now) {
  const AbilityManager* abilities = MainManager::Find(&MainManager::abilityManager);
  if (!abilities) return 0;
  const Seen seen = Look(now, slowSince_);
  int presses = 0;
  for (const auto& ref : abilities->buttons) {
    AbilityButton* button = ref.Get();
    if (!button || button->abilityType != AbilityType::Turret) continue;
    const bool usable = button->gameObject()->ActiveInHierarchy() && button->Ready();
    if (holding_ && (!seen.inView || !usable)) {
      finger.Release(kHoldFinger);
      holding_ = false;
    } else if (!holding_ && seen.inView && usable && finger.Press(button->gameObject(), kHoldFinger)) {
      holding_ = true;
      ++presses;
    }
  }
  if (now < nextTapAt_ || abilities->buttons.empty()) return presses;
  // Round the buttons from the one after the last tapped, so one button does not starve the rest.
  const size_t count = abilities->buttons.size();
  for (size_t i = 1; i <= count; ++i) {
    const size_t index = (lastTapped_ + i) % count;
    AbilityButton* button = abilities->buttons[index].Get();
    if (!button || !button->gameObject()->ActiveInHierarchy() || !button->Ready()) continue;
    bool wanted = false;
    switch (button->abilityType) {
      case AbilityType::Gun:
      case AbilityType::Blaster:
      case AbilityType::Missile: wanted = seen.inView; break;
      case AbilityType::ForceField: wanted = seen.close; break;
      case AbilityType::TurboBoost: wanted = seen.close || seen.crawling; break;
      default: break;
    }
    if (!wanted || !finger.Tap(button->gameObject())) continue;
    lastTapped_ = index;
    nextTapAt_ = now + kTapGap;
    return presses + 1;
  }
  return presses;
}

void AutoplayRoad::End(UiTestDriver& finger) {
  if (holding_) finger.Release(kHoldFinger);
  holding_ = false;
  slowSince_ = -1;
  nextTapAt_ = 0;
}

}  // namespace scrap
