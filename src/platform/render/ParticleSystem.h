// CPU particle effects: emission by rate and bursts from a shape, simulated in the animation
// phase of the frame (headless too) and drawn as camera-facing quads.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/MeshData.h"
#include "platform/render/Material.h"

namespace scrap {

class MeshRenderer;
class SkinnedMeshRenderer;

/// A number of particles emitted at once, time seconds into each cycle of the effect.
struct ParticleBurst {
  float time = 0;
  int count = 30;
};

/// Where particles start and which way they fly.
enum class ParticleShape {
  Point,        ///< at the emitter, in random directions
  Sphere,       ///< inside a sphere of radius, flying outwards
  Cone,         ///< from a disc of radius, along +z spread by angle degrees
  Mesh,         ///< on the surface of a mesh (or a mesh renderer's mesh), along its normals
  SkinnedMesh,  ///< on a skinned mesh renderer's surface as it stands when the particles start
};

/// Positions of particles: world (they stay behind when the emitter moves) or local.
enum class SimulationSpace { Local, World };

/// One live particle.
struct Particle {
  Vector3 position;
  Vector3 velocity;
  float age;
  float lifetime;
  float size;
  Color color;
};

/// A particle effect. Effects are ordinary objects, so pools spawn and despawn them; play,
/// stop and clear reach the effect's child effects unless told otherwise.
class ParticleSystem : public Component {
 public:
  /// The main settings.
  struct MainModule {
    float duration = 5.0f;
    bool looping = true;
    bool playOnAwake = true;
    Vector2 startLifetime{5, 5};  // random in [x, y]
    Vector2 startSpeed{5, 5};
    float startSpeedMultiplier = 1.0f;
    Vector2 startSize{1, 1};
    Color startColor = Color::White();
    float gravityModifier = 0.0f;
    SimulationSpace simulationSpace = SimulationSpace::Local;
    int maxParticles = 1000;
    /// Added to every new particle's velocity (world space), e.g. the carrier's speed.
    Vector3 emitterVelocity{0};
    /// Size and alpha at the end of a particle's life, relative to its start.
    float endSizeMultiplier = 1.0f;
    float endAlphaMultiplier = 1.0f;
  };
  struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10.0f;
    std::vector<ParticleBurst> bursts;
  };
  struct ShapeModule {
    bool enabled = true;
    ParticleShape shape = ParticleShape::Cone;
    float radius = 1.0f;
    float angle = 25.0f;
    /// Surface for ParticleShape::Mesh in the effect's own space ...
    std::shared_ptr<MeshData> mesh;
    /// ... or a mesh renderer's surface, in that renderer's world pose (preferred when set).
    Ref<MeshRenderer> meshRenderer;
    /// ... or a skinned renderer's current (deformed) surface, in world space.
    Ref<SkinnedMeshRenderer> skinnedMeshRenderer;
  };

  MainModule main;
  EmissionModule emission;
  ShapeModule shape;
  /// Drawn with this material's colour and texture.
  std::shared_ptr<Material> material;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  /// Starts (or restarts a finished) effect.
  void Play(bool withChildren = true);
  /// Stops emitting; live particles play out unless clear is true.
  void Stop(bool withChildren = true, bool clear = false);
  /// Removes every live particle.
  void Clear(bool withChildren = true);
  /// Emits count particles now, playing or not.
  void Emit(int count);
  /// Playing from Play until Stop, or until a non-looping effect's duration has passed and its
  /// last particle has died.
  bool IsPlaying() const { return playing_; }
  /// Playing or with particles still alive.
  bool IsAlive(bool withChildren = true) const;
  int ParticleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& Particles() const { return particles_; }
  /// Seconds into the current cycle.
  float PlaybackTime() const { return time_; }

  /// Sets a burst's count, adding bursts at time 0 up to index if needed.
  void SetBurstCount(int index, int count);
  /// Emit from the surface of this renderer's mesh (a skinned renderer: its skinned surface).
  void SetShapeMeshRenderer(MeshRenderer* renderer);
  /// Emit from a skinned renderer's surface as it stands at each emission.
  void SetShapeSkinnedMeshRenderer(SkinnedMeshRenderer* renderer);

  /// Advances emission and every particle by dt seconds (the render world's animation phase).
  void Simulate(float dt);
  /// Particles in world space for drawing (appended as position, size, colour).
  Matrix4 SimulationToWorld() const;

 private:
  void Spawn(int count);
  void EmitOne();
  float Random01();
  float Range(const Vector2& r) { return r.x + (r.y - r.x) * Random01(); }
  void CollectSystems(std::vector<ParticleSystem*>& out, bool withChildren) const;
  bool PickSurfacePoint(Vector3& position, Vector3& normal);

  std::vector<Particle> particles_;
  std::unique_ptr<MeshData> baked_;  // the skinned shape's surface, baked once per emission
  bool bakedFresh_ = false;
  std::vector<float> areaPrefix_;  // cumulative triangle areas of the shape mesh
  const MeshData* areaMesh_ = nullptr;
  uint32_t areaVersion_ = 0;
  float time_ = 0;
  float emitAccumulator_ = 0;
  size_t nextBurst_ = 0;
  uint32_t rng_ = 0;
  bool playing_ = false;
  bool emitting_ = false;
};

}  // namespace scrap
