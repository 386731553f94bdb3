/*
 * Runs a zombie from its pooled spawn to its burst. Update wakes it when it becomes visible and
 * steers it, while AttackRoutine switches between chasing and attacking. Car contact, weapons, the
 * shield and blasts each take health in their own way, and deaths meet in Disperse, which pays the
 * reward and starts the despawn. currentState is the shared guard: Dead stops further damage, and
 * Ragdoll hands the body from animation and navigation to physics. RaiseFromDead resets all this
 * for the next use.
 */
#include "game/enemies/Zombie.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/car/CameraManager.h"
#include "game/car/CarController.h"
#include "game/car/CarPart.h"
#include "game/combat/Projectile.h"
#include "game/combat/Targeting.h"
#include "game/core/MainManager.h"
#include "game/enemies/FXHandler.h"
#include "game/enemies/HealthBar.h"
#include "game/enemies/PopupDamageManager.h"
#include "game/enemies/ZombieData.h"
#include "game/ui/MoneyManager.h"
#include "platform/Audio.h"
#include "platform/Pool.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(Zombie);

namespace {
constexpr const char* kAttackParam = "Attack";
constexpr const char* kHitTrigger = "Hit";
constexpr const char* kSpeedParam = "Speed";
constexpr float kZeroDistance = 0.00001f;
// The agent is sent again only when the car has moved this far from where it was sent.
constexpr float kRepathDistance = 0.5f;

bool IsCarContactTag(const GameObject& go) {
  return go.CompareTag("Body") || go.CompareTag("Wheel") || go.CompareTag("ContactWeapon");
}

// A vector too short to have a direction gives zero instead of a division by almost nothing.
Vector3 UnitOrZero(const Vector3& v) {
  float len = glm::length(v);
  return len <= kZeroDistance ? Vector3(0) : v / len;
}
// The zombies enabled in a scene: the dump and the busy-stage measurements walk it.
struct ZombieRoster : SceneState {
  std::vector<Zombie*> active;
  int moneyPaid = 0;  // every reward paid at a death, all told
};

// Holds raw pointers without owning them, so OnDisable must take each zombie out again. The search
// keeps a zombie from being listed twice.
void Enlist(Zombie* z) {
  Scene* scene = z->gameObject()->GetScene();
  auto& list = scene->State<ZombieRoster>().active;
  if (std::find(list.begin(), list.end(), z) == list.end()) list.push_back(z);
}

void Discharge(Zombie* z) {
  Scene* scene = z->gameObject()->GetScene();
  if (auto* roster = scene->FindState<ZombieRoster>()) {
    auto& list = roster->active;
    list.erase(std::remove(list.begin(), list.end(), z), list.end());
  }
}
}  // namespace

// This is the live list, not a copy: enabling or disabling a zombie while walking it changes the
// vector and can invalidate iterators. Without a scene or roster the shared empty list is
// returned.
const std::vector<Zombie*>& Zombie::Active() {
  static const std::vector<Zombie*> none;
  Scene* scene = Scene::Current();
  auto* roster = scene ? scene->FindState<ZombieRoster>() : nullptr;
  return roster ? roster->active : none;
}

int Zombie::MoneyPaid(const Scene& scene) {
  const auto* roster = scene.FindState<ZombieRoster>();
  return roster ? roster->moneyPaid : 0;
}

const char* ZombieStateName(ZombieState state) {
  switch (state) {
    case ZombieState::Idle:
      return "Idle";
    case ZombieState::Moving:
      return "Moving";
    case ZombieState::Attacking:
      return "Attacking";
    case ZombieState::Ragdoll:
      return "Ragdoll";
    case ZombieState::Dead:
      return "Dead";
  }
  // Reached only by a value outside the enum.
  return "Dead";
}

void Zombie::Load(ContentReader& r) {
  r.Read("groanSound", groanSound);
  r.Read("hitSound", hitSound);
  r.Read("burstSound", burstSound);
  r.Read("explodeSound", explodeSound);
  r.Read("impactDamage", impactDamage);
  r.Read("impactForceMult", impactForceMult);
  r.Read("hitPoints", hitPoints);
  r.Read("forceFieldKBMult", forceFieldKBMult);
  r.Read("meleeKBMult", meleeKBMult);
  r.Read("weaponKBMult", weaponKBMult);
  r.Read("healthPercentToRagdoll", healthPercentToRagdoll);
  r.Read("damageCooldown", damageCooldown);
  r.Read("useNavigation", useNavigation);
  r.Read("attackDistance", attackDistance);
  r.Read("attackCheckInterval", attackCheckInterval);
  r.Read("isExploding", isExploding);
  r.Read("explosionFX", explosionFX);
  r.Read("radialLayers", radialLayers);
  r.Read("fxBurstCount", fxBurstCount);
  r.Read("moneyReward", moneyReward);
  r.Read("hpBar", hpBar);
  r.Read("TargetPoint", targetPoint);
}

void Zombie::Awake() {
  // By name from the scene's layer table; the numbers are the project's defaults.
  if (int l = Layers::NameToLayer("ZombieRagdoll"); l >= 0) zombieLayer_ = l;
  // A negative result means the layer is not in the table, and the default stays.
  if (int l = Layers::NameToLayer("LaunchedZombie"); l >= 0) launchedLayer_ = l;

  // Set-up, once per instance, before the first frame (a pooled zombie keeps its lists).
  currentHP = hitPoints;
  currentDamage = impactDamage;
  anim = gameObject()->GetComponentInChildren<Animator>();
  if (anim) {
    // Drawn once per instance, so a reused zombie keeps its pace, between 0.9 and 1.1 times the
    // authored one.
    anim->speed *= Random::Range(0.9f, 1.1f);
    // By index from here on: the speed is set every frame.
    speedParam_ = anim->ParameterId(kSpeedParam);
    attackParam_ = anim->ParameterId(kAttackParam);
    hitParam_ = anim->ParameterId(kHitTrigger);
    if (anim->Controller() && (speedParam_ < 0 || attackParam_ < 0 || hitParam_ < 0)) {
      Log::Warning("zombie " + gameObject()->Name() + ": its animator lacks \"" + kSpeedParam +
                   "\", \"" + kAttackParam + "\" or \"" + kHitTrigger + "\"");
    }
  }
  std::vector<Collider*> cs;
  gameObject()->GetComponentsInChildren<Collider>(cs);
  for (Collider* c : cs) colliders.emplace_back(c);
  std::vector<Rigidbody*> rbs;
  gameObject()->GetComponentsInChildren<Rigidbody>(rbs);
  for (Rigidbody* rb : rbs) {
    // The three lists are filled together, and index i means the same bone in each. Entry 0 is
    // what MainBody returns.
    rigidbodies.emplace_back(rb);
    localRotationsOfRB.push_back(rb->transform()->LocalRotation());
    localPositions_.push_back(rb->transform()->LocalPosition());
  }
  skinnedMesh = gameObject()->GetComponentInChildren<SkinnedMeshRenderer>();
  // Any renderer will do when there is no skinned one; visibility and the death effect both depend
  // on it.
  if (!skinnedMesh) skinnedMesh = gameObject()->GetComponentInChildren<Renderer>();
  // The ragdoll's solid colliders stay off while the zombie is animated.
  for (Collider* c : cs) c->SetEnabled(c->IsTrigger());
  if (useNavigation) agent = gameObject()->GetComponent<NavAgent>();
  // Must be set before the call below, which otherwise returns after resetting only the state.
  setUp_ = true;
  RaiseFromDead();
}

void Zombie::OnEnable() {
  Enlist(this);
  RaiseFromDead();
}

// Called at the end of Awake and on every enable, so it must undo whatever a previous life left:
// layer, health, damage, colliders, kinematic bodies, animator and agent. It relies on the lists
// Awake gathers, hence the early return until set-up is done.
void Zombie::RaiseFromDead() {
  currentState = ZombieState::Idle;
  if (!setUp_) return;
  canRecieveDamage = true;
  disperseCount = 0;
  // Undoes the launched layer that ForceFieldImpact gives an exploding zombie.
  if (Rigidbody* main = MainBody(); main && isExploding) main->gameObject()->SetLayer(zombieLayer_);
  currentHP = hitPoints;
  UpdateBar(true);
  currentDamage = impactDamage;
  for (auto& c : colliders) {
    if (c) c->SetEnabled(c->IsTrigger());
  }
  for (auto& rb : rigidbodies) {
    if (!rb) continue;
    rb->SetInterpolation(RigidbodyInterpolation::None);
    rb->SetIsKinematic(true);
  }
  if (anim) anim->SetEnabled(true);
  if (useNavigation && agent) agent->SetEnabled(true);
  // No target lies within the repath distance of infinity, so the first moving frame sends the
  // agent.
  sentTo_ = Vector3(kInfinity);
}

void Zombie::OnDisable() {
  // Bones come back to their authored pose, so the next spawn starts from it.
  for (size_t i = 0; i < rigidbodies.size(); ++i) {
    if (!rigidbodies[i]) continue;
    Transform* t = rigidbodies[i]->transform();
    t->SetLocalRotation(localRotationsOfRB[i]);
    t->SetLocalPosition(localPositions_[i]);
  }
  // Hits that arrive after despawning are refused, and an attack routine that is still running
  // ends at its next check.
  currentState = ZombieState::Dead;
  Discharge(this);
}

CarController* Zombie::Car() const {
  return MainManager::Find(&MainManager::carController);
}

Rigidbody* Zombie::MainBody() const {
  return rigidbodies.empty() ? nullptr : rigidbodies[0].Get();
}

// Once ragdolled, the bodies move away from the root, so the main body tells where the zombie
// really is.
Vector3 Zombie::MainPosition() const {
  Rigidbody* main = MainBody();
  return main ? main->transform()->Position() : transform()->Position();
}

Transform* Zombie::TargetPoint() {
  return targetPoint ? targetPoint.Get() : transform();
}

void Zombie::Update() {
  if (useNavigation) {
    if (agent && agent->IsActiveAndEnabled() && currentState == ZombieState::Moving) {
      CarController* car = Car();
      // With no living car the zombie heads for the world origin.
      Vector3 target = car && !car->isDead ? car->transform()->Position() : Vector3(0);
      if (glm::length(target - sentTo_) > kRepathDistance) {
        // Remembered only when the agent accepts the target; a refused one is tried again next
        // frame.
        if (agent->SetDestination(target)) sentTo_ = target;
      }
    }
    // Leaving Idle here makes the groan and the attack routine start once per life. A zombie
    // without navigation never gets here and stays Idle until something hits it.
    if (currentState == ZombieState::Idle && skinnedMesh && skinnedMesh->IsVisible()) {
      currentState = ZombieState::Moving;
      if (!groanSound.empty()) Audio::Play(groanSound);
      attackRoutine_ = StartSequence(AttackRoutine());
    }
    if (anim && agent && anim->Enabled())
      anim->SetFloat(speedParam_, glm::length(agent->Velocity()));
  }
  // A fallen zombie goes straight back to the pool, without passing through Disperse, so it pays
  // nothing and shows no burst.
  if (currentState != ZombieState::Idle && currentState != ZombieState::Dead &&
      MainPosition().y < kFallOutHeight) {
    Pool::Despawn(gameObject());
  }
}

void Zombie::SetAttack(bool attack) {
  if (anim) anim->SetBool(attackParam_, attack);
}

// Measures the distance to the closest car part every attackCheckInterval seconds. With an
// attackDistance of 2, a part at 1.5 starts or keeps up the attack and one at 2.5 ends it; at
// exactly 2 the state stays as it is. Ragdoll or Dead ends the routine for good, and the next one
// starts when a respawned zombie leaves Idle.
Sequence Zombie::AttackRoutine() {
  for (;;) {
    co_await WaitForSeconds(attackCheckInterval);
    if (currentState == ZombieState::Ragdoll || currentState == ZombieState::Dead) co_return;
    CarController* car = Car();
    CarPart* part = car ? car->GetClosestPart(transform()->Position()) : nullptr;
    if (!part) {
      currentState = ZombieState::Moving;
      SetAttack(false);
      continue;
    }
    const Vector3 partPos = part->transform()->Position();
    const float d = glm::length(partPos - transform()->Position());
    if (currentState == ZombieState::Attacking && d > attackDistance) {
      currentState = ZombieState::Moving;
      SetAttack(false);
      // The agent was last sent to a part, not to the car. Forgetting the old target makes Update
      // send it again.
      sentTo_ = Vector3(kInfinity);
    } else if (agent && agent->IsOnNavMesh() && d < attackDistance) {
      // Sent on each check, since Update steers only in the Moving state and the part may be
      // moving.
      agent->SetDestination(partPos);
      currentState = ZombieState::Attacking;
      SetAttack(true);
    } else if (currentState != ZombieState::Moving && d > attackDistance) {
      currentState = ZombieState::Moving;
      SetAttack(false);
      sentTo_ = Vector3(kInfinity);
    }
  }
}

void Zombie::OnAnimationEvent(std::string_view function) {
  if (function == "Attack") Attack();
}

// Driven by the attack animation's event, so the blow lands with the swing. It costs the car twice
// currentDamage, and nothing happens when no part is left.
void Zombie::Attack() {
  CarController* car = Car();
  CarPart* part = car ? car->GetClosestPart(transform()->Position()) : nullptr;
  if (part) car->Impact(part->transform()->Position(), currentDamage * 2, 0);
}

void Zombie::OnTriggerEnter(Collider& other) {
  if (currentState == ZombieState::Ragdoll || currentState == ZombieState::Dead) return;
  ProcessDamage(other);
}

// Contact with the car hurts both sides. An exploding zombie bursts at once; any other loses
// health equal to the car's speed and is knocked down if it was more than a graze.
void Zombie::ProcessDamage(Collider& other) {
  if (!canRecieveDamage || !IsCarContactTag(*other.gameObject())) return;
  if (!hitSound.empty()) Audio::Play(hitSound);
  CarController* car = Car();
  const Vector3 p = other.ClosestPointOnBounds(transform()->Position());
  if (isExploding) {
    if (car) car->Impact(p, currentDamage, impactForceMult);
    CameraShaker::Shake(4, 0.4f);
    // The car has already taken its damage from the Impact above, so the burst does no radial
    // damage.
    Explode(false);
    return;
  }
  // At a forward velocity of 12 in either direction the body takes 12 health and a contact weapon
  // 24.
  float loss = car ? std::fabs(car->forwardVelocity) : 0.0f;
  if (other.gameObject()->CompareTag("ContactWeapon")) loss *= 2;
  currentHP -= loss;
  Popup(loss);
  HealthCheck();
  CameraShaker::Shake(hitPoints / 10, 0.4f);
  if (currentHP > 0) StartDamageCooldown();
  // A killing hit gets here too, with the state already Dead: the car still pays for the impact,
  // but SwitchToRagdoll does nothing.
  if (loss > 0.5f && currentState != ZombieState::Ragdoll) {
    if (car) car->Impact(p, currentDamage, impactForceMult);
    SwitchToRagdoll();
    // A loss of 10 with a multiplier of 1 gives 5 up and 10 forward, which each body then scales
    // by its own random factor.
    const Vector3 push = loss * (0.5f * math::Up + math::Forward) * meleeKBMult;
    for (auto& rb : rigidbodies) {
      if (rb) rb->AddForce(push * Random::Range(0.5f, 1.5f), ForceMode::VelocityChange);
    }
  }
}

// Hits by the car respect the damage cooldown and start a new one; other hits ignore it. A zero
// force takes health without knocking the zombie down. HealthCheck comes last because a death
// would make SwitchToRagdoll refuse, and the body would not be thrown.
void Zombie::AdditionalHit(float hitForce, bool byCar, const Vector3& force) {
  if (currentState == ZombieState::Dead) return;
  if (byCar) {
    if (!canRecieveDamage) return;
    currentHP -= hitForce;
    Popup(hitForce);
    CarController* car = Car();
    if (CarPart* part = car ? car->GetClosestPart(transform()->Position()) : nullptr) {
      // Passes no damage: the car feels the hit but is not hurt by it.
      car->Impact(part->transform()->Position(), 0, 2);
    }
    StartDamageCooldown();
  } else {
    currentHP -= hitForce;
    Popup(hitForce);
    if (force != Vector3(0)) {
      SwitchToRagdoll();
      for (auto& rb : rigidbodies) {
        if (rb) rb->AddForce(force, ForceMode::VelocityChange);
      }
    }
  }
  HealthCheck();
}

// Projectiles ignore the damage cooldown, so rapid fire counts in full. An exploding zombie dies
// through Explode, which also hurts its surroundings; others go directly to Disperse.
void Zombie::WeaponsDamage(Projectile& proj) {
  // A zombie already bursting takes no more hits (and pays no second reward).
  if (currentState == ZombieState::Dead) return;
  const ProjectileProperties& p = proj.properties;
  const float damage = p.damageRange ? Random::Range(p.damageMin, p.damageMax) : p.damage;
  if (!hitSound.empty()) Audio::Play(hitSound);
  currentHP -= damage;
  Popup(damage);
  UpdateBar(false);
  if (anim) anim->SetTrigger(hitParam_);
  if (currentState != ZombieState::Ragdoll && hitPoints <= currentHP * healthPercentToRagdoll) {
    SwitchToRagdoll();
    if (Rigidbody* main = MainBody()) {
      const Vector3 kick = (math::Up * p.upwardsMult * Random::Range(0.65f, 1.2f) +
                            math::Forward * Random::Range(-5.0f, 5.0f)) *
                           weaponKBMult;
      main->AddForce(kick, ForceMode::Impulse);
    }
  }
  if (currentHP <= 0) {
    if (isExploding) {
      Explode(true);
    } else {
      Disperse(p.upwardsMult * 1.5f, 0);
    }
  }
}

// Returns false when the zombie is dead or still cooling down from an earlier hit, and true when
// the shield's blow counted, even if it killed. The ragdoll switch comes before the cooldown test,
// so a cooling zombie still goes limp but is not pushed.
bool Zombie::ForceFieldImpact(const Vector3& shieldPos) {
  if (currentState == ZombieState::Dead) return false;
  SwitchToRagdoll();
  if (!canRecieveDamage) return false;
  CarController* car = Car();
  const float v = car ? std::fabs(car->forwardVelocity) : 0.0f;
  if (isExploding) {
    // Launched: no health lost, and its bones now meet what a launched zombie meets.
    if (Rigidbody* main = MainBody()) main->gameObject()->SetLayer(launchedLayer_);
  } else {
    currentHP -= v;
    Popup(v);
    UpdateBar(false);
    if (currentHP <= 0) Disperse(10, 1.5f);
  }
  // A zombie just killed is already dispersing and needs neither cooldown nor push.
  if (currentHP <= 0) return true;
  StartDamageCooldown();
  for (auto& rb : rigidbodies) {
    if (!rb) continue;
    Vector3 away = rb->transform()->Position() - shieldPos;
    // Dropping the sideways part keeps the push along the other two axes.
    away.x = 0;
    const Vector3 u = UnitOrZero(away);
    // Speed counts up to 15 outwards and 10 upwards. At 20 with a multiplier of 1, a body gets 18
    // to 27 away from the shield and 6.5 up.
    const Vector3 dv = (u * std::min(v, 15.0f) * Random::Range(1.2f, 1.8f) +
                        math::Up * std::min(v, 10.0f) * 0.65f) *
                       forceFieldKBMult;
    rb->AddForce(dv, ForceMode::VelocityChange);
  }
  return true;
}

// Tells ChildCollided to ignore bones of the same ragdoll touching each other.
bool Zombie::IsOwnObject(const GameObject* go) const {
  for (const auto& c : colliders) {
    if (c && c->gameObject() == go) return true;
  }
  return false;
}

// A launched exploding zombie goes off at the first foreign object it touches. While it is
// animated, or once it is dead, contacts are ignored.
void Zombie::ChildCollided(GameObject* objectCollided) {
  if (!isExploding || currentState != ZombieState::Ragdoll) return;
  if (!objectCollided || IsOwnObject(objectCollided)) return;
  Explode(true);
}

void Zombie::Explode(bool withDamage) {
  if (currentState == ZombieState::Dead) return;
  if (!explodeSound.empty()) Audio::Play(explodeSound);
  if (const Template* fx = explosionFX.Get()) {
    Pool::Spawn(*fx, TargetPoint()->Position(), Quaternion(1, 0, 0, 0));
  }
  UpdateBar(false);
  // Comes before Disperse, while this zombie is not yet Dead; RadialDamage therefore has to leave
  // it out of its own blast.
  if (withDamage) RadialDamage();
  Disperse(20, 0);
}

void Zombie::RadialDamage() {
  const Vector3 centre = TargetPoint()->Position();
  const GameObject* mainObject = MainBody() ? MainBody()->gameObject() : nullptr;
  // The query's buffer is reused by the next query, and the hits below may run one: copy.
  std::span<Collider* const> found =
      Physics::OverlapSphere(centre, kRadialDamageRadius, radialLayers);
  radialHits_.assign(found.begin(), found.end());
  hitZombies_.clear();
  for (Collider* c : radialHits_) {
    GameObject* go = c->gameObject();
    // Skips the root and main body early; other limbs with the zombie tag are caught by the
    // comparison with this below.
    if (go == gameObject() || go == mainObject) continue;
    if (go->CompareTag(ZombieData::tag)) {
      Zombie* other = go->GetComponentInParent<Zombie>();
      if (!other || other == this) continue;
      // One blow per zombie, however many of its colliders the sphere holds.
      if (std::find(hitZombies_.begin(), hitZombies_.end(), other) != hitZombies_.end()) continue;
      hitZombies_.push_back(other);
      const Vector3 u = UnitOrZero(go->transform()->Position() - centre);
      // The force is a velocity change of 10 away from the centre. A zombie exactly at the centre
      // gets zero, so it loses health but stays on its feet. One killed here disperses without a
      // blast of its own.
      other->AdditionalHit(currentDamage, false, u * 10.0f);
    } else if (IDestructible* d = Targeting::DestructibleOf(*c)) {
      d->DealDamage(currentDamage);
    }
  }
}

// Shared ending of contact and additional hits: the bar is refreshed first, then an empty zombie
// bursts.
void Zombie::HealthCheck() {
  UpdateBar(false);
  if (currentHP <= 0) Disperse(5, 1);
}

void Zombie::Disperse(float spreadMult, float carVelocityMult) {
  // A zombie bursts once: later hits in the same frames pay nothing more.
  if (currentState == ZombieState::Dead) return;
  if (!burstSound.empty()) Audio::Play(burstSound);
  if (FXHandler* fx = FXHandler::Instance(); fx && skinnedMesh) {
    fx->ZombieDeathFX(*skinnedMesh, spreadMult, carVelocityMult, fxBurstCount);
  }
  if (MoneyManager* money = MainManager::Find(&MainManager::moneyManager)) {
    money->ChangeCurrentAmount(moneyReward, 0, false);
  }
  // Counted, not logged: a horde's deaths in one frame would be as many lines written.
  gameObject()->GetScene()->State<ZombieRoster>().moneyPaid += moneyReward;
  ++disperseCount;
  // Set before the despawn starts, because the object stays in the scene a little longer and must
  // refuse hits meanwhile.
  currentState = ZombieState::Dead;
  SetAttack(false);
  StartSequence(Despawn());
}

// Waits for the next frame, then asks for a delay of one more frame's length, so the code that
// dealt the killing blow can finish with the object still spawned.
Sequence Zombie::Despawn() {
  co_await NextFrame();
  Pool::Despawn(gameObject(), Time::DeltaTime());
}

// Hands the body to physics. Each collider is flipped, which turns triggers off and solid ones on
// only when starting from the animated set-up; a second call would flip them back, so the state
// test must stay first.
void Zombie::SwitchToRagdoll() {
  if (currentState == ZombieState::Ragdoll || currentState == ZombieState::Dead) return;
  currentState = ZombieState::Ragdoll;
  for (auto& c : colliders) {
    if (c) c->SetEnabled(!c->Enabled());
  }
  for (auto& rb : rigidbodies) {
    if (!rb) continue;
    rb->SetInterpolation(RigidbodyInterpolation::Interpolate);
    rb->SetIsKinematic(false);
  }
  // An enabled animator would keep posing the bones that physics now moves.
  if (anim) anim->SetEnabled(false);
  if (useNavigation && agent) agent->SetEnabled(false);
}

void Zombie::StartDamageCooldown() {
  StartSequence(DamageCooldown());
}

// For damageCooldown seconds car contact, car hits and the shield take no health. WeaponsDamage
// and hits not made by the car do not look at the flag.
Sequence Zombie::DamageCooldown() {
  canRecieveDamage = false;
  co_await WaitForSeconds(damageCooldown);
  canRecieveDamage = true;
}

void Zombie::ApplyMult(float hpMult, float damageMult) {
  StartSequence(DelayedMult(hpMult, damageMult));
}

// The frame's wait lets the reset in RaiseFromDead happen first, or it would wipe out the
// multipliers. Health of 20 with hpMult 1.5 becomes 30, while hitPoints keeps its value for the
// next life.
Sequence Zombie::DelayedMult(float hpMult, float damageMult) {
  co_await NextFrame();
  currentHP *= hpMult;
  currentDamage *= damageMult;
}

// An id outside the list, or a body that no longer exists, gives null.
Transform* Zombie::GetLimb(int id) {
  if (id < 0 || id >= static_cast<int>(rigidbodies.size()) || !rigidbodies[id]) return nullptr;
  return rigidbodies[id]->transform();
}

// Makes the zombie forget a body that is detached from it: later pushes, ragdoll switches and pose
// resets pass it by. Removing entry 0 makes the next body the main one. Colliders on the same
// object go too.
void Zombie::AttachedRigidbodyRemove(Rigidbody* rb) {
  for (size_t i = 0; i < rigidbodies.size(); ++i) {
    if (rigidbodies[i].Get() != rb) continue;
    // The saved poses stay index by index with the bodies.
    rigidbodies.erase(rigidbodies.begin() + static_cast<std::ptrdiff_t>(i));
    localRotationsOfRB.erase(localRotationsOfRB.begin() + static_cast<std::ptrdiff_t>(i));
    localPositions_.erase(localPositions_.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  if (!rb) return;
  for (size_t i = 0; i < colliders.size(); ++i) {
    if (colliders[i] && colliders[i]->gameObject() == rb->gameObject()) {
      colliders.erase(colliders.begin() + static_cast<std::ptrdiff_t>(i));
      // Erasing moves the next collider into this slot, so the index steps back to visit it. At 0
      // the unsigned index wraps round and the loop's increment brings it back to 0.
      --i;
    }
  }
}

void Zombie::UpdateBar(bool initial) {
  if (hpBar) hpBar->UpdateBar(currentHP, initial);
}

// Uses the main body's position, so the number appears over a thrown ragdoll rather than its root.
void Zombie::Popup(float damage) {
  if (auto* popups = MainManager::Find(&MainManager::popupManager)) {
    popups->SpawnDamagePopup(MainPosition(), damage);
  }
}

}  // namespace scrap
