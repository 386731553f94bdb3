/*
 * Runs a particle effect on the CPU, from reading its JSON settings to spawning, moving and
 * expiring each particle. Play and Stop switch two flags: playing_ lasts until the last particle
 * is gone, while emitting_ covers just the time new ones are released. Simulate takes a frame's
 * time, first ages and moves the living particles, then walks the emission cycle and hands counts
 * to Spawn, which calls EmitOne for each particle. OnEnable and OnDisable enter the system in the
 * scene's RenderWorld and take it out again. Positions and velocities are kept in simulation
 * space, so a reader of them needs SimulationToWorld.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace scrap {

template <>
struct ContentValue<ParticleBurst> {
  static void Parse(ContentReader& r, const nlohmann::json& v, ParticleBurst& out) {
    if (!v.is_object()) r.Fail("expected a burst {\"time\": seconds, \"count\": n}");
    ContentReader b(r.Context(), v, r.Where());
    b.Read("time", out.time);
    b.Read("count", out.count);
    b.CheckAllRead();
  }
};

namespace {
constexpr float kGravity = 9.81f;

// A value or a [min, max] range of random values.
void ReadRange(ContentReader& reader, std::string_view field, Vector2& out) {
  const nlohmann::json* v = reader.Take(field);
  if (!v) return;
  if (v->is_number()) {
    // A single number fills both ends, so 2 becomes the range (2, 2). An absent field has already
    // returned and keeps its default.
    out = Vector2(v->get<float>());
  } else if (v->is_array() && v->size() == 2 && (*v)[0].is_number() && (*v)[1].is_number()) {
    out = {(*v)[0].get<float>(), (*v)[1].get<float>()};
  } else {
    std::string message(field);  // built stepwise: GCC 12 misreads "literal" + string here
    message += " must be a number or [min, max]";
    reader.Fail(message);
  }
}

uint32_t NextSeed() {
  // Effects draw from their own sequence so they never shift the game's seeded random source.
  static uint32_t counter = 0;
  // The | 1 keeps the seed from ever being zero, which Random01's shifts and xors could never
  // leave.
  return 0x9E3779B9u * ++counter | 1u;
}
}  // namespace

void ParticleSystem::Load(ContentReader& reader) {
  reader.Read("duration", main.duration);
  reader.Read("looping", main.looping);
  reader.Read("playOnAwake", main.playOnAwake);
  ReadRange(reader, "startLifetime", main.startLifetime);
  ReadRange(reader, "startSpeed", main.startSpeed);
  reader.Read("startSpeedMultiplier", main.startSpeedMultiplier);
  ReadRange(reader, "startSize", main.startSize);
  reader.Read("startColor", main.startColor);
  reader.Read("gravityModifier", main.gravityModifier);
  reader.ReadEnum("simulationSpace", main.simulationSpace, {"Local", "World"});
  reader.Read("maxParticles", main.maxParticles);
  reader.Read("emitterVelocity", main.emitterVelocity);
  reader.Read("endSizeMultiplier", main.endSizeMultiplier);
  reader.Read("endAlphaMultiplier", main.endAlphaMultiplier);
  reader.Read("emissionEnabled", emission.enabled);
  reader.Read("rateOverTime", emission.rateOverTime);
  reader.Read("bursts", emission.bursts);
  reader.Read("shapeEnabled", shape.enabled);
  reader.ReadEnum("shape", shape.shape, {"Point", "Sphere", "Cone", "Mesh", "SkinnedMesh"});
  reader.Read("shapeSkinnedMeshRenderer", shape.skinnedMeshRenderer);
  reader.Read("shapeRadius", shape.radius);
  reader.Read("shapeAngle", shape.angle);
  reader.Read("shapeMesh", shape.mesh);
  reader.Read("material", material);
  if (main.maxParticles < 0) reader.Fail("maxParticles must not be negative");
  // A cycle of no length would use up none of the frame's time, so a looping system would go round
  // Simulate's loop without advancing.
  if (main.duration <= 0) reader.Fail("duration must be positive");
}

void ParticleSystem::Awake() {
  rng_ = NextSeed();
  // Reserves at most 4096 slots up front; a larger maxParticles still holds, and the list grows
  // when that many are really alive.
  particles_.reserve(static_cast<size_t>(std::min(main.maxParticles, 4096)));
}

void ParticleSystem::OnEnable() {
  RenderWorld::AddTo(RenderWorld::Of(gameObject()->GetScene())->particles, this);
  if (main.playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
  // A hidden (pooled) effect ends at once, so it comes back clean.
  Stop(false, true);
  if (auto* w = gameObject()->GetScene()->GetSubsystem<RenderWorld>())
    RenderWorld::RemoveFrom(w->particles, this);
}

// Gathers the systems to act on without judging their state: Play skips inactive ones itself,
// while Stop and Clear act on everything in the list.
void ParticleSystem::CollectSystems(std::vector<ParticleSystem*>& out, bool withChildren) const {
  if (withChildren) {
    gameObject()->GetComponentsInChildren<ParticleSystem>(out, true);
  } else {
    out.push_back(const_cast<ParticleSystem*>(this));
  }
}

namespace {
// One list reused by Play, Stop and Clear, none of which calls out while walking it.
std::vector<ParticleSystem*>& SystemsScratch() {
  // The list keeps its capacity between calls, but a second call on the same thread empties the
  // list an earlier caller is still holding.
  static thread_local std::vector<ParticleSystem*> systems;
  systems.clear();
  return systems;
}
}  // namespace

void ParticleSystem::Play(bool withChildren) {
  std::vector<ParticleSystem*>& systems = SystemsScratch();
  CollectSystems(systems, withChildren);
  for (ParticleSystem* p : systems) {
    if (!p->IsActiveAndEnabled()) continue;
    // A system that is still emitting carries on undisturbed. One that was stopped, or has
    // finished emitting and is waiting for its last particles, starts its cycle again from zero
    // and keeps the particles it has.
    if (!p->playing_ || !p->emitting_) {
      p->time_ = 0;
      p->emitAccumulator_ = 0;
      p->nextBurst_ = 0;
      auto earlier = [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; };
      // Sorted once; the stable sort's buffer is not needed at every later play.
      if (!std::is_sorted(p->emission.bursts.begin(), p->emission.bursts.end(), earlier))
        std::stable_sort(p->emission.bursts.begin(), p->emission.bursts.end(), earlier);
    }
    p->playing_ = true;
    p->emitting_ = true;
  }
}

// Without clear, the living particles stay and Simulate still ages them, so the effect fades out
// and IsAlive remains true until they are gone.
void ParticleSystem::Stop(bool withChildren, bool clear) {
  std::vector<ParticleSystem*>& systems = SystemsScratch();
  CollectSystems(systems, withChildren);
  for (ParticleSystem* p : systems) {
    p->playing_ = false;
    p->emitting_ = false;
    if (clear) p->particles_.clear();
  }
}

void ParticleSystem::Clear(bool withChildren) {
  std::vector<ParticleSystem*>& systems = SystemsScratch();
  CollectSystems(systems, withChildren);
  for (ParticleSystem* p : systems) p->particles_.clear();
}

namespace {
// Walks the hierarchy without a list: effects poll this every frame to know when to despawn.
bool AnyAlive(const GameObject& go) {
  for (const auto& c : go.Components()) {
    // Asks each system about itself alone, because the recursion below already visits the
    // children; passing true would walk every subtree again.
    if (auto* p = dynamic_cast<const ParticleSystem*>(c.get()); p && p->IsAlive(false)) return true;
  }
  for (const Transform* child : go.transform()->Children()) {
    if (AnyAlive(*child->gameObject())) return true;
  }
  return false;
}
}  // namespace

bool ParticleSystem::IsAlive(bool withChildren) const {
  if (playing_ || !particles_.empty()) return true;
  return withChildren && AnyAlive(*gameObject());
}

// Works on a stopped system too, since Simulate moves particles whatever the flags say. A count of
// zero or less adds nothing.
void ParticleSystem::Emit(int count) {
  Spawn(count);
}

void ParticleSystem::SetBurstCount(int index, int count) {
  if (index < 0) return;
  while (static_cast<int>(emission.bursts.size()) <= index) emission.bursts.push_back({0, 0});
  emission.bursts[static_cast<size_t>(index)].count = count;
}

// A skinned renderer goes to the baked path so that particles start on its posed surface. With
// null the shape is still Mesh, and PickSurfacePoint falls back to shape.mesh.
void ParticleSystem::SetShapeMeshRenderer(MeshRenderer* renderer) {
  if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(renderer)) {
    SetShapeSkinnedMeshRenderer(skinned);
    return;
  }
  shape.meshRenderer = renderer;
  shape.shape = ParticleShape::Mesh;
}

void ParticleSystem::SetShapeSkinnedMeshRenderer(SkinnedMeshRenderer* renderer) {
  shape.skinnedMeshRenderer = renderer;
  shape.shape = ParticleShape::SkinnedMesh;
}

float ParticleSystem::Random01() {
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // Keeps the top 24 bits, which a float holds exactly, and divides by 2^24. The result can be 0
  // but never 1.
  return static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
}

Matrix4 ParticleSystem::SimulationToWorld() const {
  return main.simulationSpace == SimulationSpace::World ? Matrix4(1)
                                                        : transform()->LocalToWorldMatrix();
}

// Picks a random point, spread evenly by area, and its normal, both in the mesh's own space.
// Returns false when there is no mesh or no triangle, and EmitOne then uses a random direction
// from the emitter.
bool ParticleSystem::PickSurfacePoint(Vector3& position, Vector3& normal) {
  const MeshData* mesh = nullptr;
  if (shape.shape == ParticleShape::SkinnedMesh) {
    SkinnedMeshRenderer* r = shape.skinnedMeshRenderer.Get();
    if (!r) return false;
    if (!baked_) baked_ = std::make_unique<MeshData>();
    // Baking is done once per batch: Spawn clears bakedFresh_, and later particles of the same
    // batch reuse the result.
    if (!bakedFresh_) r->BakeMesh(*baked_);
    bakedFresh_ = true;
    mesh = baked_.get();
  } else if (MeshRenderer* r = shape.meshRenderer.Get()) {
    mesh = r->mesh.get();
  }
  if (!mesh && shape.shape == ParticleShape::Mesh) mesh = shape.mesh.get();
  if (!mesh || mesh->TriangleCount() == 0) return false;
  // The running area totals are rebuilt only for another mesh or a new version, so a mesh edited
  // in place must change its version to be measured again.
  if (areaMesh_ != mesh || areaVersion_ != mesh->version) {
    areaPrefix_.clear();
    float total = 0;
    for (int t = 0; t < mesh->TriangleCount(); ++t) {
      const Vector3& a = mesh->positions[mesh->indices[static_cast<size_t>(t) * 3]];
      const Vector3& b = mesh->positions[mesh->indices[static_cast<size_t>(t) * 3 + 1]];
      const Vector3& c = mesh->positions[mesh->indices[static_cast<size_t>(t) * 3 + 2]];
      total += 0.5f * glm::length(glm::cross(b - a, c - a));
      areaPrefix_.push_back(total);
    }
    areaMesh_ = mesh;
    areaVersion_ = mesh->version;
  }
  // Areas 1 and 3 give totals 1 and 4; a random 0.5 picks 2, which lands in the second triangle.
  // Triangles without area are passed over, and the clamp below covers a pick that reaches the
  // total, as when all areas are zero.
  float pick = Random01() * areaPrefix_.back();
  size_t t = static_cast<size_t>(std::upper_bound(areaPrefix_.begin(), areaPrefix_.end(), pick) -
                                 areaPrefix_.begin());
  t = std::min(t, areaPrefix_.size() - 1);
  uint32_t ia = mesh->indices[t * 3], ib = mesh->indices[t * 3 + 1], ic = mesh->indices[t * 3 + 2];
  // The square root evens out the density; without it points would crowd at the first corner. The
  // weights always add up to 1: random values 0.25 and 0.5 give 0.5, 0.25 and 0.25.
  float r1 = std::sqrt(Random01()), r2 = Random01();
  float wa = 1 - r1, wb = r1 * (1 - r2), wc = r1 * r2;
  position = mesh->positions[ia] * wa + mesh->positions[ib] * wb + mesh->positions[ic] * wc;
  if (mesh->normals.size() == mesh->positions.size()) {
    normal = math::SafeNormalize(mesh->normals[ia] * wa + mesh->normals[ib] * wb +
                                 mesh->normals[ic] * wc);
  } else {
    normal = math::SafeNormalize(glm::cross(mesh->positions[ib] - mesh->positions[ia],
                                            mesh->positions[ic] - mesh->positions[ia]));
  }
  return true;
}

void ParticleSystem::EmitOne() {
  // At the limit the particle is dropped, not queued, so a burst larger than the free room is cut
  // short.
  if (static_cast<int>(particles_.size()) >= main.maxParticles) return;
  auto randomUnit = [this] {
    float z = Random01() * 2 - 1, a = Random01() * 2 * math::kPi,
          r = std::sqrt(std::max(0.0f, 1 - z * z));
    return Vector3(r * std::cos(a), r * std::sin(a), z);
  };
  // Start point and direction in the emitter's space, or (mesh renderer) in world space.
  Vector3 pos(0), dir(0, 0, 1);
  bool inWorld = false;
  ParticleShape s = shape.enabled ? shape.shape : ParticleShape::Point;
  switch (s) {
    case ParticleShape::Point:
      dir = randomUnit();
      break;
    case ParticleShape::Sphere:
      dir = randomUnit();
      // Volume grows with the cube of the radius, so the cube root spreads points evenly: a random
      // 0.125 lands at half the radius, which encloses an eighth of the sphere.
      pos = dir * shape.radius * std::cbrt(Random01());
      break;
    case ParticleShape::Cone: {
      float a = Random01() * 2 * math::kPi, r = std::sqrt(Random01());
      Vector2 disc(r * std::cos(a), r * std::sin(a));
      pos = Vector3(disc * shape.radius, 0);
      // The same disc point sets both start and lean: a particle from the centre flies straight
      // along z, one from the rim leans by the full angle. The clamp stays below 90 degrees, where
      // the tangent has no limit.
      float spread = std::tan(math::Clamp(shape.angle, 0.0f, 89.0f) * math::kDeg2Rad);
      dir = math::SafeNormalize(Vector3(disc * spread, 1));
      break;
    }
    case ParticleShape::Mesh:
    case ParticleShape::SkinnedMesh: {
      Vector3 n;
      if (!PickSurfacePoint(pos, n)) {
        dir = randomUnit();
        break;
      }
      dir = n;
      MeshRenderer* r = s == ParticleShape::SkinnedMesh
                            ? static_cast<MeshRenderer*>(shape.skinnedMeshRenderer.Get())
                            : shape.meshRenderer.Get();
      // A renderer's mesh lies where that renderer stands, so its point goes to world space here.
      // A bare shape.mesh has no transform of its own and is placed by the emitter's below.
      if (r && r->mesh) {
        const Matrix4& m = r->transform()->LocalToWorldMatrix();
        pos = Vector3(m * Vector4(pos, 1));
        dir = math::SafeNormalize(r->transform()->TransformDirection(n));
        inWorld = true;
      }
      break;
    }
  }
  Transform* t = transform();
  Vector3 worldPos = inWorld ? pos : t->TransformPoint(pos);
  Vector3 worldDir = inWorld ? dir : t->TransformDirection(dir);
  float speed = Range(main.startSpeed) * main.startSpeedMultiplier;
  // emitterVelocity is added in world space after the speed, so startSpeedMultiplier does not
  // scale it.
  Vector3 worldVel = worldDir * speed + main.emitterVelocity;
  Particle p;
  if (main.simulationSpace == SimulationSpace::World) {
    p.position = worldPos;
    p.velocity = worldVel;
  } else {
    p.position = t->InverseTransformPoint(worldPos);
    p.velocity = t->InverseTransformDirection(worldVel);
  }
  p.age = 0;
  p.lifetime = std::max(1e-4f, Range(main.startLifetime));
  p.size = Range(main.startSize);
  p.color = main.startColor;
  particles_.push_back(p);
}

void ParticleSystem::Spawn(int count) {
  bakedFresh_ = false;  // a skinned shape is baked once for the whole batch
  for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::Simulate(float dt) {
  if (dt < 0) dt = 0;
  // Age and move what is alive first, so new particles start this frame at the emitter.
  Vector3 gravity(0, -kGravity * main.gravityModifier, 0);
  if (main.simulationSpace == SimulationSpace::Local)
    gravity = transform()->InverseTransformDirection(gravity);
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last particle fills the gap and i stays put, so the moved one is also aged this frame.
      // The order of particles is not kept.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    ++i;
  }
  if (playing_ && emitting_) {
    float remaining = dt;
    // Walk the cycles this frame covers (a long frame may end one and begin the next).
    for (int guard = 0; guard < 64; ++guard) {
      float end = std::min(time_ + remaining, main.duration);
      float step = end - time_;
      if (emission.enabled) {
        while (nextBurst_ < emission.bursts.size() && emission.bursts[nextBurst_].time <= end) {
          Spawn(emission.bursts[nextBurst_].count);
          ++nextBurst_;
        }
        emitAccumulator_ += emission.rateOverTime * step;
        // Only whole particles are spawned and the fraction carries over, so low rates still emit:
        // at 0.25 per frame, one appears every fourth frame.
        int n = static_cast<int>(emitAccumulator_);
        emitAccumulator_ -= static_cast<float>(n);
        Spawn(n);
      }
      remaining -= step;
      time_ = end;
      if (time_ < main.duration) break;
      if (!main.looping) {
        emitting_ = false;
        break;
      }
      time_ = 0;
      nextBurst_ = 0;
      if (remaining <= 0) break;
    }
  }
  // Waits for the last particle after emission ends, so that IsAlive does not report the effect
  // finished while something is still visible.
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

SCRAP_REGISTER_COMPONENT(ParticleSystem);

}  // namespace scrap
