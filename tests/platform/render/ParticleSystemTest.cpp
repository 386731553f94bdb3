// Particle effects simulated headless in the animation phase.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/Render.h"
#include "TestSteps.h"

namespace scrap {
namespace {


// Each test gets a fresh scene, and its effects come from MakeEffect with emission and randomness
// turned off. The counts a test expects therefore follow from what it sets itself.
class Particles : public ::testing::Test {
 protected:
  // Equal ends in a {min, max} pair leave nothing to chance: lifetime is exactly 1 s and speed
  // exactly 2. A test that needs a rate, a burst or a different lifetime sets it after this call.
  // The Stop comes last so that it also clears particles from the play that adding the component
  // started.
  ParticleSystem* MakeEffect(const char* name, Transform* parent = nullptr) {
    GameObject* go = scene.CreateObject(name, parent);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.startLifetime = {1, 1};
    ps->main.startSpeed = {2, 2};
    ps->emission.rateOverTime = 0;
    ps->Stop(true, true);  // adding it to a live object already played it
    return ps;
  }
  void Run(float seconds) {
    // Rounding instead of truncating matters here: a quotient that lands just under a whole number
    // would otherwise lose a frame and shift the counts.
    int frames = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i) scene.Tick(kFrame);
  }
  Scene scene;
};

TEST_F(Particles, BurstsRateAndLifetime) {
  ParticleSystem* ps = MakeEffect("Fx");
  ps->main.duration = 1;
  ps->main.looping = false;
  // Half the duration, so that the burst at 0 is gone while the one at 0.5 s is still alive.
  ps->main.startLifetime = {0.5f, 0.5f};
  ps->emission.rateOverTime = 60;
  ps->emission.bursts = {{0.5f, 7}, {0, 30}};  // unordered on purpose
  EXPECT_FALSE(ps->IsPlaying());
  ps->Play();
  scene.Tick(kFrame);
  EXPECT_EQ(ps->ParticleCount(), 31);  // the burst at 0 and one from the rate
  Run(0.5f);
  // Burst at 0 has died (lifetime 0.5); the 0.5 s burst and 0.5 s of rate are alive.
  EXPECT_NEAR(ps->ParticleCount(), 7 + 30, 2);
  EXPECT_TRUE(ps->IsPlaying());
  // Time is now about 1.1 s, past the duration of 1. Particles born near the end live until about
  // 1.5 s, and the next run goes to about 1.6 s.
  Run(0.6f);  // the duration is over: emission stopped, the last particles are dying
  Run(0.5f);
  EXPECT_EQ(ps->ParticleCount(), 0);
  // No Stop was called: an effect that does not loop ends by itself, and it counts as alive until
  // its last particle is gone.
  EXPECT_FALSE(ps->IsPlaying());
  EXPECT_FALSE(ps->IsAlive());
}

TEST_F(Particles, LoopingRestartsBurstsEachCycle) {
  ParticleSystem* ps = MakeEffect("Loop");
  ps->main.duration = 0.5f;
  // Ten seconds outlast the whole run, so the count is the total ever emitted: 4 bursts of 4 make
  // 16.
  ps->main.startLifetime = {10, 10};
  ps->SetBurstCount(0, 4);
  ps->Play();
  // The extra 0.1 s keeps the burst at 1.5 from depending on how the frames round. Looping is set
  // neither here nor in MakeEffect, so the test relies on its default.
  Run(1.6f);  // bursts at 0, 0.5, 1.0, 1.5
  EXPECT_EQ(ps->ParticleCount(), 16);
  EXPECT_TRUE(ps->IsPlaying());
}

TEST_F(Particles, StopClearAndEmit) {
  ParticleSystem* ps = MakeEffect("Fx");
  ps->main.startLifetime = {1, 1};
  // Emit works on a stopped system: the particles make it alive without making it play.
  ps->Emit(5);
  EXPECT_EQ(ps->ParticleCount(), 5);
  EXPECT_FALSE(ps->IsPlaying());
  EXPECT_TRUE(ps->IsAlive());
  ps->emission.rateOverTime = 100;
  ps->Play();
  Run(0.2f);
  int live = ps->ParticleCount();
  // 0.2 s at 100 a second gives about 20, and the 5 emitted by hand are still within their 1 s
  // lifetime, so about 25 are expected.
  EXPECT_GT(live, 20);
  ps->Stop();  // stop emitting, let them play out
  EXPECT_FALSE(ps->IsPlaying());
  scene.Tick(kFrame);
  // One frame need not be long enough for a particle to die, so equal is allowed; a higher count
  // would mean emission went on.
  EXPECT_LE(ps->ParticleCount(), live);
  EXPECT_GT(ps->ParticleCount(), 0);
  Run(1.1f);
  EXPECT_EQ(ps->ParticleCount(), 0);
  ps->Play();
  Run(0.2f);
  // The second argument removes the live particles at once, where the plain Stop above let them
  // fade over their lifetime.
  ps->Stop(true, true);
  EXPECT_EQ(ps->ParticleCount(), 0);
  ps->Emit(3);
  ps->Clear();
  EXPECT_EQ(ps->ParticleCount(), 0);
  ps->main.maxParticles = 10;
  // Clear has emptied the system, so all ten places are free and the other 40 requests are
  // dropped.
  ps->Emit(50);
  EXPECT_EQ(ps->ParticleCount(), 10);
}

TEST_F(Particles, ChildrenFollowPlayAndStop) {
  ParticleSystem* parent = MakeEffect("Parent");
  ParticleSystem* child = MakeEffect("Child", parent->transform());
  // The parent keeps a rate of 0; the particles counted below come from the child alone.
  child->emission.rateOverTime = 50;
  parent->Play();
  EXPECT_TRUE(child->IsPlaying());
  Run(0.2f);
  EXPECT_GT(child->ParticleCount(), 0);
  EXPECT_TRUE(parent->IsAlive());
  parent->Stop(true, true);
  EXPECT_FALSE(child->IsPlaying());
  EXPECT_EQ(child->ParticleCount(), 0);
  // With false the call stays with this one system, so the child remains as the Stop above left
  // it.
  parent->Play(false);
  EXPECT_FALSE(child->IsPlaying());
}

TEST_F(Particles, SpeedMultiplierEmitterVelocityGravityAndSpace) {
  ParticleSystem* ps = MakeEffect("Fx");
  // A cone with no angle and no radius shrinks to a single ray from the emitter, which makes the
  // direction exact instead of random.
  ps->shape.shape = ParticleShape::Cone;
  ps->shape.angle = 0;
  ps->shape.radius = 0;
  ps->main.startSpeedMultiplier = 3;
  ps->main.emitterVelocity = {0, 0, 10};
  ps->main.simulationSpace = SimulationSpace::World;
  ps->transform()->SetRotation(math::Euler(0, 90, 0));  // cone axis along +x
  ps->Emit(1);
  ASSERT_EQ(ps->ParticleCount(), 1);
  // Speed 2 times the multiplier 3 gives 6 along the turned axis. The emitter velocity is added in
  // world axes, neither turned nor multiplied, which gives (6, 0, 10).
  EXPECT_LT(glm::distance(ps->Particles()[0].velocity, Vector3(6, 0, 10)), 1e-4f);
  // World particles stay put when the emitter moves; local ones move with it.
  ps->transform()->SetPosition({100, 0, 0});
  Run(0.5f);
  // At 6 units a second the particle gets to about x = 3 in half a second; dragged along by the
  // emitter it would be past 100.
  EXPECT_LT(ps->Particles()[0].position.x, 10);
  ParticleSystem* local = MakeEffect("Local");
  // With no speed and a point shape the particle sits at the local origin, so the 50 below can
  // come only from the emitter's transform.
  local->main.startSpeed = {0, 0};
  local->shape.shape = ParticleShape::Point;
  local->Emit(1);
  local->transform()->SetPosition({0, 50, 0});
  EXPECT_NEAR((local->SimulationToWorld() * Vector4(local->Particles()[0].position, 1)).y, 50,
              1e-4);
  // Gravity pulls along world −y.
  ParticleSystem* falling = MakeEffect("Falling");
  falling->main.startSpeed = {0, 0};
  falling->main.gravityModifier = 1;
  falling->main.simulationSpace = SimulationSpace::World;
  falling->Emit(1);
  Run(0.5f);
  // The particle starts at rest and lives 1 s, so after half a second it is still there to read
  // and falls at about 4.905.
  EXPECT_NEAR(falling->Particles()[0].velocity.y, -9.81f * 0.5f, 0.05f);
}

TEST_F(Particles, SurfaceOfAMeshRenderer) {
  GameObject* body = scene.CreateObject("Body");
  body->transform()->SetPosition({10, 0, 0});
  // Doubling the box puts its faces 1 unit from the centre, the distance checked for each particle
  // below.
  body->transform()->SetLocalScale(Vector3(2));
  auto* renderer = body->AddComponent<MeshRenderer>();
  renderer->mesh = primitives::Shared("Box");
  ParticleSystem* ps = MakeEffect("Burst");
  ps->main.startSpeed = {0, 0};
  ps->main.simulationSpace = SimulationSpace::World;
  ps->SetShapeMeshRenderer(renderer);
  ps->Emit(200);
  for (const Particle& p : ps->Particles()) {
    Vector3 local = p.position - Vector3(10, 0, 0);
    // On the surface of an axis-aligned cube the largest coordinate equals the half size: (1, 0.3,
    // -0.7) gives 1, while a point inside gives less.
    float m = std::max({std::abs(local.x), std::abs(local.y), std::abs(local.z)});
    ASSERT_NEAR(m, 1.0f, 1e-4) << "not on the box surface";
  }
}

TEST_F(Particles, TimeScaleAndDeactivation) {
  ParticleSystem* ps = MakeEffect("Fx");
  ps->main.startLifetime = {1, 1};
  ps->Emit(3);
  Time::SetTimeScale(0);
  // Two seconds are twice the lifetime, so the three particles would be gone if the effect ran on
  // unscaled time.
  Run(2);
  EXPECT_EQ(ps->ParticleCount(), 3);  // scaled time stood still
  Time::SetTimeScale(1);
  // MakeEffect switched this off; it has to be on for the reactivation below to start the effect.
  ps->main.playOnAwake = true;
  ps->gameObject()->SetActive(false);  // back to the pool: it ends clean
  EXPECT_EQ(ps->ParticleCount(), 0);
  ps->gameObject()->SetActive(true);  // out of the pool: plays again
  EXPECT_TRUE(ps->IsPlaying());
}

TEST_F(Particles, ReadFromContent) {
  ContentLibrary library(std::filesystem::temp_directory_path());
  const Template& t = library.AddTemplate("templates/fx.json", nlohmann::json::parse(R"({
    "name": "Explosion",
    "components": [{"type": "ParticleSystem", "duration": 0.5, "looping": false, "playOnAwake": true,
                    "startLifetime": [0.2, 0.4], "startSpeed": 6, "startSize": [0.1, 0.3],
                    "startColor": "#FF8800", "gravityModifier": 0.5, "simulationSpace": "World",
                    "maxParticles": 64, "rateOverTime": 0, "bursts": [{"time": 0, "count": 40}],
                    "shape": "Sphere", "shapeRadius": 0.5, "material": {"shader": "Particle"}}]
  })"));
  GameObject* go = t.Instantiate(scene);
  auto* ps = go->GetComponent<ParticleSystem>();
  ASSERT_TRUE(ps);
  EXPECT_TRUE(ps->IsPlaying());
  EXPECT_EQ(ps->main.startLifetime, Vector2(0.2f, 0.4f));
  // A single number in the content fills both ends of the range, while a pair is kept as given.
  EXPECT_EQ(ps->main.startSpeed, Vector2(6, 6));
  EXPECT_EQ(ps->shape.shape, ParticleShape::Sphere);
  scene.Tick(kFrame);
  // The rate is 0, the shortest lifetime of 0.2 s outlasts one frame and the limit of 64 leaves
  // room, so the count is exactly the burst.
  EXPECT_EQ(ps->ParticleCount(), 40);

  const Template& bad = library.AddTemplate("templates/bad_fx.json", nlohmann::json::parse(R"({
    "name": "Bad", "components": [{"type": "ParticleSystem", "startLifetime": [1, 2, 3]}]})"));
  // Adding the template is outside the expectation, so the error has to come from Validate. A
  // range of three numbers is refused, not cut to two.
  EXPECT_THROW(bad.Validate(scene), ContentError);
  const Template& badShape =
      library.AddTemplate("templates/bad_shape.json", nlohmann::json::parse(R"({
    "name": "Bad", "components": [{"type": "ParticleSystem", "shape": "Donut"}]})"));
  // An unknown shape name is an error too; it does not fall back to a default shape.
  EXPECT_THROW(badShape.Validate(scene), ContentError);
}

}  // namespace
}  // namespace scrap
