// A piece of the engine (physics, tweens, animators, cameras, rendering, the settings store)
// that the scene calls at its fixed places in the frame.
#pragma once

namespace scrap {

/// Hooks into the frame order. The scene calls each hook on every subsystem, lowest Order()
/// first; a subsystem overrides the ones it needs.
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual int Order() const { return 0; }
  /// Phase 1, right after the input queue was applied: pointer dispatch to UI objects.
  virtual void OnInput() {}
  /// Phase 3, once per physics step after the per-step callbacks: simulate, then report
  /// collisions and triggers.
  virtual void OnFixedStep(float /*step*/) {}
  /// Phase 4, after the sequences of the frame: tweens.
  virtual void OnTweens(float /*deltaTime*/) {}
  /// Phase 4, after tweens: animators and particles.
  virtual void OnAnimate(float /*deltaTime*/) {}
  /// Phase 4, after the late per-frame callbacks: cameras.
  virtual void OnCameras(float /*deltaTime*/) {}
  /// Phase 5 (the headless runner installs no renderer).
  virtual void OnRender() {}
  /// After the frame's deferred destruction.
  virtual void OnEndFrame() {}
  /// The scene is being torn down; its objects are already gone.
  virtual void OnSceneShutdown() {}
};

}  // namespace scrap
