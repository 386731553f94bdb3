// The one scene: every object, the frame loop in its fixed order, time, input, sequences and
// the engine subsystems.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneState.h"
#include "platform/engine/SequenceScheduler.h"
#include "platform/engine/Subsystem.h"
#include "platform/engine/Time.h"

namespace scrap {

/// Where a scene keeps the one T that claimed it (see Scene::SingletonOf).
template <class T>
struct SingletonSlot : SceneState {
  Ref<T> instance;
};

/// Owns every GameObject and runs frames. Scene::Current() is what the static facades (Time,
/// Input, Physics, Layers, ScriptHooks, the game's events ...) read: the scene whose frame or
/// callback is running, otherwise the most recently constructed live scene.
class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  static Scene* Current();

  /// Makes a scene the current one until the scope ends; every entry point that runs component
  /// callbacks or loads content opens one, so a scene built beside another never reaches the
  /// other's state.
  class CurrentScope {
   public:
    explicit CurrentScope(Scene* scene);
    ~CurrentScope();
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

   private:
    Scene* previous_;
  };

  /// The scene's T (a SceneState), created on first use. T is built from Scene& when it can be.
  template <class T>
  T& State() {
    const size_t key = SceneState::KeyOf<T>();
    if (key >= states_.size()) states_.resize(key + 1);
    std::unique_ptr<SceneState>& slot = states_[key];
    if (!slot) {
      if constexpr (std::is_constructible_v<T, Scene&>) {
        slot = std::make_unique<T>(*this);
      } else {
        slot = std::make_unique<T>();
      }
    }
    return static_cast<T&>(*slot);
  }
  /// The scene's T if it was created, else null.
  template <class T>
  T* FindState() const {
    const size_t key = SceneState::KeyOf<T>();
    return key < states_.size() ? static_cast<T*>(states_[key].get()) : nullptr;
  }
  /// The component of type T that claimed this scene's singleton slot (a static Instance()), or
  /// null; a destroyed one reads null.
  template <class T>
  T* SingletonOf() const {
    const SingletonSlot<T>* slot = FindState<SingletonSlot<T>>();
    return slot ? slot->instance.Get() : nullptr;
  }
  template <class T>
  void SetSingleton(T* instance) {
    State<SingletonSlot<T>>().instance = Ref<T>(instance);
  }
  /// The current scene's singleton of type T, or null.
  template <class T>
  static T* CurrentSingleton() {
    const Scene* s = Current();
    return s ? s->SingletonOf<T>() : nullptr;
  }

  /// A new active root object (or child of parent) in the live scene.
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  /// A new object outside the live scene: it gets no callbacks until Activate(root).
  GameObject* CreateStaged(std::string name, Transform* parent = nullptr);
  /// Brings a staged hierarchy to life: creation calls for every component, lowest
  /// ExecutionOrder() first, then the enable calls of the active ones.
  void Activate(GameObject* root);
  /// Frees a staged hierarchy without any callbacks (a dry run of a template).
  void DiscardStaged(GameObject* root);

  /// Destroys at the end of this frame, or after delay seconds of game time.
  void Destroy(GameObject* object, float delay = 0.0f);
  void Destroy(Component* component);
  /// Destroys now, with the disable and destroy callbacks; not from inside a callback of the
  /// same object.
  void DestroyImmediate(GameObject* object);

  /// Runs one frame of realDelta seconds.
  void Tick(float realDelta);

  TimeState& Clock() { return clock_; }
  InputState& GetInput() { return input_; }
  SequenceScheduler& Sequences() { return sequences_; }

  template <class T, class... Args>
  T* AddSubsystem(Args&&... args) {
    auto s = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = s.get();
    InsertSubsystem(std::type_index(typeid(T)), std::move(s));
    return raw;
  }
  template <class T>
  T* GetSubsystem() const {
    for (auto& [type, s] : subsystems_) {
      if (type == std::type_index(typeid(T))) return static_cast<T*>(s.get());
    }
    return nullptr;
  }

  const std::vector<GameObject*>& Roots() const { return roots_; }
  int ObjectCount() const { return static_cast<int>(all_.size()); }
  /// Active object by path from a root ("Canvas/Garage"), or null.
  GameObject* Find(std::string_view path) const;
  template <class T>
  void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
    for (GameObject* r : roots_) r->GetComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (GameObject* r : roots_) {
      if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }

  /// Called by GameObject and Component; not for game code.
  void EnableComponent(Component* c);
  void DisableComponent(Component* c);
  void AwakeAndEnable(Component* c);
  void ActivateTree(GameObject* root, bool sortByOrder);
  void DeactivateTree(GameObject* root);
  void AddRoot(GameObject* go);
  void RemoveRoot(GameObject* go);
  std::vector<GameObject*>& MutableRoots() { return roots_; }

 private:
  struct DelayedDestroy {
    Ref<GameObject> object;
    double at;
  };
  GameObject* NewObject(std::string name, Transform* parent, bool live);
  void InsertSubsystem(std::type_index type, std::unique_ptr<Subsystem> s);
  void RefreshSubsystemOrder();
  /// Calls f on every subsystem in order. A subsystem added meanwhile joins from the next call.
  template <class F>
  void ForEachSubsystem(F f) {
    if (orderDirty_) RefreshSubsystemOrder();
    const size_t n = phaseOrder_.size();
    for (size_t i = 0; i < n; ++i) f(*phaseOrder_[i]);
  }
  void RunStarts();
  void RunList(std::vector<Component*>& list, int which);
  void FlushDestroyed();
  void DestroyNow(GameObject* object, bool callbacks);
  void DestroyComponentNow(Component* c);
  void FreeObject(GameObject* object);
  void Compact(std::vector<Component*>& list, int which);
  static void RemoveFromList(std::vector<Component*>& list, int32_t& slot, int& holes);

  TimeState clock_;
  InputState input_;
  SequenceScheduler sequences_;
  std::vector<std::pair<std::type_index, std::unique_ptr<Subsystem>>> subsystems_;
  std::vector<Subsystem*> phaseOrder_;  // what the phase loops walk; rebuilt between loops
  bool orderDirty_ = false;
  std::vector<std::unique_ptr<SceneState>> states_;  // freed last, by ~Scene
  std::vector<std::unique_ptr<GameObject>> all_;
  std::vector<GameObject*> roots_;
  std::vector<Component*> updateList_, lateList_, fixedList_;
  int updateHoles_ = 0, lateHoles_ = 0, fixedHoles_ = 0;
  std::vector<Component*> pendingStart_, startScratch_;
  std::vector<GameObject*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  std::vector<DelayedDestroy> delayed_;
  std::vector<std::vector<Component*>> activationScratch_;
  int activationDepth_ = 0;
  bool tearingDown_ = false;
};

}  // namespace scrap
