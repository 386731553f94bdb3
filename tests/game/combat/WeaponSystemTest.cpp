/*
 * Puts weapons of the four types through presses, timed steps and events, and judges them by the
 * projectiles found in the pool. A weapon does its set-up in its first Step, so tests make and
 * configure it, step once, and then fire. Flying lists the spawned projectiles of one template,
 * including missiles still waiting in a slot, so its counts add up until the pool is cleared. In
 * the missile tests, arming parents a missile to its slot, firing releases it, and re-arming takes
 * another step or two. Two tests call the aiming arc and the rotation step directly, without a
 * weapon.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CombatFixture.h"
#include "game/car/CarController.h"
#include "game/combat/TrajectoryDrawer.h"
#include "game/core/EventManager.h"
#include "game/enemies/FXHandler.h"
#include "platform/Render.h"

using namespace scrap;
using namespace scrap::test;

namespace {

class WeaponSystemTest : public CombatFixture {};

TEST_F(WeaponSystemTest, ContinuousFireShootsEveryRefireIntervalUntilStoppedAndNeedsAutoTargeting) {
  WeaponSystem* turret = MakeWeapon(WeaponType::Turret);
  turret->refireInterval = 0.2f;
  turret->autoTargeting = false;
  Step();
  turret->FireContinuous();
  Step(10);
  // The refused press is dropped, not kept: ten steps later there is still no bullet and no firing
  // routine.
  EXPECT_TRUE(Flying(Bullet()).empty()) << "continuous fire needs auto-targeting";
  EXPECT_FALSE(turret->firingRoutine);

  turret->autoTargeting = true;
  turret->FireContinuous();
  // Checked before any step, so the shot must leave inside the call itself.
  EXPECT_EQ(Flying(Bullet()).size(), 1u) << "the first shot leaves at the press";
  turret->FireContinuous();  // a second press while firing starts nothing new
  StepFor(1.0f);
  // Shots at 0, 0.2, 0.4, 0.6, 0.8 and 1.0 s (the last one may fall in the next frame).
  const size_t shots = Flying(Bullet()).size();
  EXPECT_GE(shots, 5u);
  EXPECT_LE(shots, 6u);
  EXPECT_EQ(turret->ammoLeft, 10 - static_cast<int>(shots)) << "each shot counts off the load";
  turret->StopFireContinuous();
  StepFor(1.0f);
  // The count still includes the earliest bullet because, at about 2 s old, it is well within its
  // five-second lifetime. Longer waits here would lose bullets and upset the comparison.
  EXPECT_EQ(Flying(Bullet()).size(), shots);
  turret->StopFireContinuous();  // nothing running: nothing happens
}

TEST_F(WeaponSystemTest, HoldToAimTiltsAtTheRateAndFiresAtTheLimitThenTiltsBack) {
  WeaponSystem* gun = MakeWeapon(WeaponType::Gun);
  gun->maxAngle = 20;
  gun->angleAdjustTime = 2;  // the limit is reached after 1 / 2 s
  gun->holdForAngle = true;
  gun->projectilePropeties.gravityMult = 0;  // the shell's velocity stays the barrel's
  GameObject* arc = scene.CreateObject("Arc");
  gun->lineRender = arc->AddComponent<LineRenderer>();
  Step();
  gun->TrajectoryFire();
  StepFor(0.24f);
  Transform* pivot = gun->Pivot();
  // Raising the barrel turns it negatively about x, which the Euler angles report in the range 0
  // to 360. A tilt of 9.6 degrees reads as 350.4 and comes back as 9.6 here.
  const float tilt = 360.0f - pivot->LocalEulerAngles().x;
  EXPECT_NEAR(tilt, 0.24f * 2 * 20, 0.5f) << "degrees per second = angleAdjustTime × maxAngle";
  EXPECT_EQ(gun->lineRender->PositionCount(), TrajectoryDrawer::kPoints);
  EXPECT_TRUE(Flying(Bullet()).empty());
  EXPECT_TRUE(gun->adjustingAngle);

  // The hold now adds up to 0.54 s, past the 0.5 s that 20 degrees take at 40 degrees a second.
  StepFor(0.3f);
  ASSERT_EQ(Flying(Bullet()).size(), 1u) << "past maxAngle the shot leaves by itself";
  EXPECT_FALSE(gun->adjustingAngle);
  EXPECT_EQ(gun->lineRender->PositionCount(), 0) << "the arc is cleared";
  // The shell left along the tilted barrel.
  const Vector3 v = Flying(Bullet())[0]->rb->Velocity();
  // The tilt grows by 0.8 degrees a step (40 × 0.02), so the shot can leave a little past 20
  // degrees. The tolerance covers that.
  EXPECT_NEAR(math::Angle(v, math::Forward), 20.0f, 1.5f);
  EXPECT_GT(v.y, 0);
  StepFor(1.1f);
  // The rest angle is a tenth of a degree above level, not 0, so it reads as 359.9. Comparing with
  // 0 would fail on the wrap.
  EXPECT_NEAR(pivot->LocalEulerAngles().x, 359.9f, 0.05f) << "tilted back over 1 s";
}

TEST_F(WeaponSystemTest, TheAimingArcFollowsTheBallisticFormula) {
  GameObject* go = scene.CreateObject("Arc");
  LineRenderer* line = go->AddComponent<LineRenderer>();
  const Vector3 origin(0, 1, 2), speed(0, 3, 10), gravity(0, -9.81f, 0);
  TrajectoryDrawer::UpdateTrajectory(*line, origin, speed, gravity);
  ASSERT_EQ(line->PositionCount(), 10);
  // Ten points 0.1 s apart cover 0 to 0.9 s of flight. Point 5 has t = 0.5: y = 1 + 1.5 - 1.23 =
  // 1.27 and z = 2 + 5 = 7.
  for (int i = 0; i < 10; ++i) {
    const float t = 0.1f * static_cast<float>(i);
    const Vector3 expected = origin + speed * t + gravity * (t * t / 2);
    EXPECT_NEAR(glm::distance(line->GetPosition(i), expected), 0.0f, 1e-4f) << "point " << i;
  }
}

TEST_F(WeaponSystemTest, SingleShotsChargeSalvosSpreadSpeedAndSpreadFollowTheSettings) {
  WeaponSystem* blaster = MakeWeapon(WeaponType::Blaster);
  blaster->fireVelocity = 20;
  blaster->additionalVerticalSpread = 3;  // ignored: spreadFactor 0 means no spread
  Step();

  blaster->Fire();
  ASSERT_EQ(Flying(Bullet()).size(), 1u);
  // Velocities are read before any step, so gravity has not changed them yet.
  EXPECT_NEAR(glm::distance(Flying(Bullet())[0]->rb->Velocity(), Vector3(0, 0, 20)), 0, 1e-4f)
      << "a single shot has speed factor 1 and no spread";
  Pool::DespawnAll();

  blaster->charging = true;
  blaster->chargingTime = 0.5f;
  blaster->Fire();
  // The two waits end 0.4 s and 0.6 s after the press, on either side of the 0.5 s charge.
  StepFor(0.4f);
  EXPECT_TRUE(Flying(Bullet()).empty()) << "still charging";
  StepFor(0.2f);
  EXPECT_EQ(Flying(Bullet()).size(), 1u);
  Pool::DespawnAll();

  blaster->salvo = true;  // a salvo goes at once, charging or not
  blaster->numberOfBullets = 6;
  blaster->Fire();
  std::vector<Projectile*> salvo = Flying(Bullet());
  ASSERT_EQ(salvo.size(), 6u);
  float slowest = 100, fastest = 0;
  for (Projectile* p : salvo) {
    const Vector3 v = p->rb->Velocity();
    EXPECT_NEAR(v.x, 0, 1e-4f);
    EXPECT_NEAR(v.y, 0, 1e-4f);
    slowest = std::min(slowest, v.z);
    fastest = std::max(fastest, v.z);
  }
  // The speed factor lies between 0.85 and 1.15, so at 20 units a second the bullets leave at 17
  // to 23.
  EXPECT_GE(slowest, 20 * 0.85f - 1e-3f);
  EXPECT_LE(fastest, 20 * 1.15f + 1e-3f);
  // A single factor for the whole salvo would make this difference 0.
  EXPECT_GT(fastest - slowest, 0.01f) << "speed factors are drawn per bullet";
  Pool::DespawnAll();

  blaster->salvo = false;
  blaster->charging = false;
  blaster->spreadFactor = 1;
  // Each call shoots although no time passes between them, so Fire itself does not wait for a
  // refire interval.
  for (int i = 0; i < 20; ++i) blaster->Fire();
  for (Projectile* p : Flying(Bullet())) {
    const Vector3 v = p->rb->Velocity();
    // With a spread factor of 1 the extra vertical spread counts: it moves the centre to 3, so y
    // runs from 2 to 4 while x stays within 1 of zero.
    EXPECT_GE(v.y, 3 - 1 - 1e-3f);
    EXPECT_LE(v.y, 3 + 1 + 1e-3f);
    EXPECT_LE(std::abs(v.x), 1 + 1e-3f);
  }
}

TEST_F(WeaponSystemTest, MissilesLaunchFromTheFirstLoadedSlotInOrderAndReArm) {
  WeaponSystem* launcher = MakeWeapon(WeaponType::Missile);
  AddSlots(launcher);
  Step(2);  // set-up, then the re-arm one frame later
  for (const MissileSlot& s : launcher->missileSlots) {
    ASSERT_TRUE(s.missileLoaded);
    EXPECT_EQ(s.missileLoaded->transform()->Parent(), s.slot.Get());
    EXPECT_FALSE(s.missileLoaded->rb) << "a waiting missile has no body";
    EXPECT_FALSE(s.missileLoaded->gameObject()->GetComponent<Collider>()->Enabled());
  }
  // The missiles are remembered here because firing empties the slot's reference.
  Projectile* first = launcher->missileSlots[0].missileLoaded.Get();
  Projectile* second = launcher->missileSlots[1].missileLoaded.Get();
  launcher->Fire();
  EXPECT_FALSE(launcher->missileSlots[0].missileLoaded);
  EXPECT_TRUE(launcher->missileSlots[1].missileLoaded);
  EXPECT_EQ(first->transform()->Parent(), nullptr);
  ASSERT_TRUE(first->rb);
  EXPECT_TRUE(first->gameObject()->GetComponent<Collider>()->Enabled());
  // The sideways throw is checked after a step, since the missile gets it once the launch is under
  // way, while its body and collider are checked straight after the press.
  Step();
  EXPECT_GT(first->rb->Velocity().x, 0) << "slot 1 sits on the right: thrown out to +x";
  launcher->Fire();
  Step();
  EXPECT_LT(second->rb->Velocity().x, 0) << "slot 2 sits on the left";
  launcher->Fire();
  // The three slots are now empty, but their missiles are still in flight and still count.
  EXPECT_EQ(Flying(Missile()).size(), 3u);
  launcher->Fire();  // nothing loaded: nothing happens
  EXPECT_EQ(Flying(Missile()).size(), 3u);

  launcher->PrepareMissiles();
  Step(2);
  for (const MissileSlot& s : launcher->missileSlots) EXPECT_TRUE(s.missileLoaded);
  // Three launched missiles plus three newly armed ones.
  EXPECT_EQ(Flying(Missile()).size(), 6u);
  // A re-arm of a slot that still holds its missile keeps that one.
  Projectile* waiting = launcher->missileSlots[2].missileLoaded.Get();
  launcher->PrepareMissiles();
  Step(2);
  EXPECT_EQ(launcher->missileSlots[2].missileLoaded.Get(), waiting);
  EXPECT_EQ(Flying(Missile()).size(), 6u);
  // A pool clear takes the loaded missiles; the restart's re-arm brings new ones.
  Pool::DespawnAll();
  EventManager::OnRestart.Raise();
  Step(2);
  // The clear removed the launched and the waiting missiles alike, so what remains is one new
  // missile for each slot.
  EXPECT_EQ(Flying(Missile()).size(), 3u);
}

TEST_F(WeaponSystemTest, ALauncherOffThroughAStageEndIsArmedWhenItComesBack) {
  WeaponSystem* launcher = MakeWeapon(WeaponType::Missile);
  AddSlots(launcher);
  Step(2);
  // Its part broke: the object is off when the stage ends and the pool is cleared.
  launcher->gameObject()->SetActive(false);
  // The launcher is inactive for both the event and the pool clear, so it cannot rely on hearing
  // of either and has to re-arm on being switched on.
  EventManager::OnLevelEnd.Raise();
  Pool::DespawnAll();
  Step(2);
  // A launcher that is off must not take missiles from the pool.
  EXPECT_EQ(Flying(Missile()).size(), 0u);
  // The car is put back together for the next stage.
  launcher->gameObject()->SetActive(true);
  Step(2);
  for (const MissileSlot& s : launcher->missileSlots) {
    ASSERT_TRUE(s.missileLoaded);
    EXPECT_EQ(s.missileLoaded->transform()->Parent(), s.slot.Get());
  }
  Projectile* first = launcher->missileSlots[0].missileLoaded.Get();
  launcher->Fire();
  EXPECT_EQ(first->transform()->Parent(), nullptr) << "the first press launches";
}

TEST_F(WeaponSystemTest, AMissileHandedToAnotherSlotIsNotLaunchedFromTheOldOne) {
  WeaponSystem* launcher = MakeWeapon(WeaponType::Missile);
  AddSlots(launcher);
  Step(2);
  // The pool took the first slot's missile and gave it to another holder since.
  Projectile* moved = launcher->missileSlots[0].missileLoaded.Get();
  // The first slot's reference still points to a spawned missile. Its parent is what shows that
  // the slot no longer holds it, so Fire has to compare the parent with the slot.
  moved->transform()->SetParent(launcher->missileSlots[1].slot.Get(), true);
  Projectile* second = launcher->missileSlots[1].missileLoaded.Get();
  launcher->Fire();
  EXPECT_EQ(moved->transform()->Parent(), launcher->missileSlots[1].slot.Get()) << "left alone";
  EXPECT_EQ(second->transform()->Parent(), nullptr) << "the next loaded slot fires instead";
}

TEST_F(WeaponSystemTest, TargetingPicksTheNearestAheadAimsAtItsTargetPointAndTurnsTheMuzzle) {
  WeaponSystem* turret = MakeWeapon(WeaponType::Turret, Vector3(0, 1, 0), true);
  turret->turretSpeed = 30;
  RecordingZombie* behind = MakeZombie(Vector3(0, 1, -6));
  Step(10);
  EXPECT_FALSE(turret->currentTarget) << "nothing ahead: a target behind is never found";
  (void)behind;

  // The farther zombie is made first, so picking the first one found instead of the nearest would
  // fail.
  RecordingZombie* far = MakeZombie(Vector3(0, 1, 16));
  RecordingZombie* nearZ = MakeZombie(Vector3(0, 1, 11), true);
  Step(10);
  ASSERT_TRUE(turret->currentTarget);
  EXPECT_EQ(turret->currentTarget.Get(), nearZ->chest) << "the nearest, at its target point";
  (void)far;

  // The muzzle turns at most turretSpeed degrees a second towards the target point.
  turret->muzzle->SetLocalRotation(turret->defaultMuzzleRotation);
  // One step turns the muzzle 30 × 0.02 = 0.6 degrees. This holds only while the target point lies
  // farther than that from the rest direction, or the turn would end early.
  const Quaternion before = turret->muzzle->Rotation();
  Step();
  EXPECT_NEAR(math::Angle(before, turret->muzzle->Rotation()), 30 * kStep, 0.05f);
  StepFor(1.0f);
  // The direction is taken from the muzzle, not from the weapon's root, because the muzzle is what
  // has to point at the target.
  const Vector3 toChest = nearZ->chest->Position() - turret->muzzle->Position();
  EXPECT_NEAR(math::Angle(turret->muzzle->Forward(), toChest), 0, 0.5f);

  // The zombie behind stays active, so the lost target also shows that the turret does not fall
  // back on it.
  nearZ->gameObject()->SetActive(false);
  far->gameObject()->SetActive(false);
  Step(10);
  EXPECT_FALSE(turret->currentTarget);
  StepFor(1.0f);
  EXPECT_NEAR(math::Angle(turret->muzzle->LocalRotation(), turret->defaultMuzzleRotation), 0, 0.5f)
      << "without a target the muzzle returns to its rest";
}

TEST_F(WeaponSystemTest, KeyFFiresEveryWeapon) {
  MakeWeapon(WeaponType::Blaster);
  MakeWeapon(WeaponType::Turret, Vector3(0, 3, 0));
  Step();
  scene.GetInput().QueueKeyPress(Key::F);
  Step(2);
  // One bullet from each of the two weapons, from a single key press.
  EXPECT_EQ(Flying(Bullet()).size(), 2u);
}

TEST_F(WeaponSystemTest, RotateTowardsStepsByAtMostTheLimitAndArrivesExactly) {
  const Quaternion a = math::Euler(0, 0, 0);
  const Quaternion b = math::Euler(0, 90, 0);
  // The rotations are 90 degrees apart: a limit of 30 stops a third of the way, while a limit of
  // 120 lands on the goal without passing it.
  EXPECT_NEAR(math::Angle(a, WeaponSystem::RotateTowards(a, b, 30)), 30, 0.01f);
  EXPECT_NEAR(math::Angle(b, WeaponSystem::RotateTowards(a, b, 120)), 0, 0.01f);
  // A quaternion and its negative describe the same rotation. The step must take the short way,
  // leaving 90 - 30 = 60 degrees; stepping along the raw values would go the long way round.
  EXPECT_NEAR(math::Angle(b, WeaponSystem::RotateTowards(a, -b, 30)), 60, 0.01f)
      << "the same rotation with the opposite sign is no farther";
}

TEST_F(WeaponSystemTest, BulletsInheritTheCarsVelocity) {
  GameObject* car = scene.CreateObject("Car");
  auto* body = car->AddComponent<Rigidbody>();
  body->SetUseGravity(false);
  auto* controller = car->AddComponent<CarController>();
  controller->mainRB = body;
  // The registry is how the weapon gets to the car, as it is not parented to it.
  registry->carController = controller;
  WeaponSystem* blaster = MakeWeapon(WeaponType::Blaster, Vector3(0, 5, 0));
  blaster->fireVelocity = 20;
  Step();
  body->SetVelocity(Vector3(0, 1, 7));
  blaster->Fire();
  ASSERT_EQ(Flying(Bullet()).size(), 1u);
  // The shot's own 20 along z is added to the car's velocity: (0, 0, 20) + (0, 1, 7) = (0, 1, 27).
  EXPECT_NEAR(glm::distance(Flying(Bullet())[0]->rb->Velocity(), Vector3(0, 1, 27)), 0, 1e-3f);
}

// The explosion is the scene's shared effect of the weapon's template, found by the template's
// name: two weapons of one template share it, a shot plays it where it hits, and a template
// the scene holds no effect for gives no explosion and still fires and lands cleanly.
TEST_F(WeaponSystemTest, TheExplosionIsTheScenesSharedEffectOfTheTemplateOrNone) {
  library.AddTemplate("templates/test_boom.json",
                      {{"name", "TestBoom"}, {"components", {{{"type", "ParticleSystem"}}}}});
  library.AddTemplate("templates/test_fizzle.json",
                      {{"name", "TestFizzle"}, {"components", {{{"type", "ParticleSystem"}}}}});
  GameObject* effects = scene.CreateObject("Effects");
  auto* handler = effects->AddComponent<FXHandler>();
  GameObject* decoy = scene.CreateObject("NotTheBoom");
  auto* boom = library.GetTemplate("templates/test_boom.json").Instantiate(scene);
  // The decoy comes first in the list, so a weapon that took the first effect instead of matching
  // the name would fail.
  handler->explosions = {decoy->AddComponent<ParticleSystem>(),
                         boom->GetComponent<ParticleSystem>()};

  WeaponSystem* first = MakeWeapon(WeaponType::Blaster, Vector3(0, 1, 0));
  WeaponSystem* second = MakeWeapon(WeaponType::Blaster, Vector3(3, 1, 0));
  WeaponSystem* unmatched = MakeWeapon(WeaponType::Blaster, Vector3(-3, 1, 0));
  for (WeaponSystem* w : {first, second, unmatched}) {
    w->explosionFXprefab.target = &library.GetTemplate(w == unmatched ? "templates/test_fizzle.json"
                                                                      : "templates/test_boom.json");
    w->fireVelocity = 30;
    w->projectilePropeties.gravityMult = 0;  // straight at the crate
  }
  // Counted before the weapons' set-up, so an effect created there as a root object would raise
  // the number.
  const int objects = static_cast<int>(scene.Roots().size());
  Step();
  EXPECT_EQ(first->explosionFX.Get(), boom->GetComponent<ParticleSystem>());
  EXPECT_EQ(second->explosionFX.Get(), first->explosionFX.Get()) << "one effect, shared";
  EXPECT_EQ(unmatched->explosionFX.Get(), nullptr);
  EXPECT_EQ(static_cast<int>(scene.Roots().size()), objects) << "no effect built per weapon";

  MakeDestructible(Vector3(0, 1, 4));
  MakeDestructible(Vector3(-3, 1, 4));
  first->Fire();
  unmatched->Fire();
  ASSERT_EQ(Flying(Bullet()).size(), 2u);
  for (Projectile* p : Flying(Bullet())) {
    // Bullets fly straight ahead from x = 0 and x = -3, so their x tells which weapon fired them.
    const bool fromUnmatched = p->transform()->Position().x < -1;
    EXPECT_EQ(p->explosionFX.Get(), fromUnmatched ? nullptr : first->explosionFX.Get());
  }
  // The crates stand at z = 4 and the bullets do 30 units a second, so both land within the first
  // fifth of the second.
  StepFor(1.0f);
  EXPECT_TRUE(Flying(Bullet()).empty()) << "both shots landed and went back to the pool";
  const ParticleSystem* played = boom->GetComponent<ParticleSystem>();
  // By now the effect may have stopped playing with particles still alive, so either sign counts.
  EXPECT_TRUE(played->IsPlaying() || played->ParticleCount() > 0);
  EXPECT_NEAR(played->transform()->Position().x, 0, 0.01f) << "played where the first shot hit";
  // The shared effect must have been moved towards the crate at z = 4, not played at the weapon.
  EXPECT_GT(played->transform()->Position().z, 2.0f);
}

}  // namespace
