/*
 * Each frame this picks the music from the screen and feeds the engine loop from the car's motion.
 * Each physics step casts a ray down from the wheels, times how long they stay airborne and turns
 * hard landings into a thump. The two share no state: only the physics step keeps any, the air
 * time by wheel index.
 */
#include "game/core/GameAudio.h"

#include <algorithm>

#include "game/car/CarController.h"
#include "game/core/MainManager.h"
#include "game/ui/UIManager.h"
#include "platform/Audio.h"
#include "platform/Physics.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(GameAudio);

void GameAudio::Load(ContentReader& r) {
  r.Read("minAirSeconds", minAirSeconds);
  r.Read("minFallSpeed", minFallSpeed);
  r.Read("fullFallSpeed", fullFallSpeed);
  r.Read("groundMargin", groundMargin);
}

void GameAudio::Update() {
  const UIManager* ui = MainManager::Find(&MainManager::uiManager);
  // Without a UI manager the garage is assumed; a screen that is neither garage nor play requests
  // no music.
  const ScreenState screen = ui ? ui->Screen() : ScreenState::Garage;
  if (screen == ScreenState::Play) {
    Audio::PlayMusic("road");
  } else if (screen == ScreenState::Garage) {
    Audio::PlayMusic("garage");
  }
  const CarController* car = MainManager::Find(&MainManager::carController);
  const bool running = car && car->isMoving && !car->isDead && screen == ScreenState::Play;
  // The 0.1 floor avoids a division by zero, and reversing clamps to 0.
  const float speed01 =
      car ? std::clamp(car->forwardVelocity / std::max(car->maxSpeed, 0.1f), 0.0f, 1.0f) : 0.0f;
  Audio::SetEngine(running, speed01, car && car->boostMode);
}

void GameAudio::FixedUpdate() {
  const CarController* car = MainManager::Find(&MainManager::carController);
  if (!car || !car->isMoving) {
    // Clearing here keeps air time from before a stop out of the next run.
    airTime_.clear();
    return;
  }
  airTime_.resize(car->wheels.size(), 0.0f);
  float loudest = 0.0f;
  RaycastHit hit;
  for (size_t i = 0; i < car->wheels.size(); ++i) {
    const Wheel& w = car->wheels[i];
    Rigidbody* body = w.rigidbody.Get();
    if (w.isHover || !body || !body->gameObject()->ActiveInHierarchy()) continue;
    const bool grounded = Physics::Raycast(body->Position(), Vector3(0, -1, 0), hit,
                                           w.radius + groundMargin, car->groundLayer);
    if (!grounded) {
      airTime_[i] += Time::DeltaTime();
      continue;
    }
    const float fall = -body->Velocity().y;
    // With the defaults, landing at 4 m/s gives 4 / 8 = 0.5, which plays at 0.4 + 0.6 * 0.5 = 0.7.
    if (airTime_[i] >= minAirSeconds && fall >= minFallSpeed)
      loudest = std::max(loudest, std::min(1.0f, fall / std::max(fullFallSpeed, minFallSpeed)));
    airTime_[i] = 0.0f;
  }
  // One thump per step however many wheels land together.
  if (loudest > 0.0f) Audio::Play("wheel_thump", 0.4f + 0.6f * loudest);
}

}  // namespace scrap
