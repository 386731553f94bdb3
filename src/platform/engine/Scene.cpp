/*
 * Owns a scene's objects and runs their life cycle and frame. NewObject stores an object in all_,
 * activation calls Awake and OnEnable and registers components in the per-frame lists, and Tick
 * runs input, Start, physics, updates, rendering and destruction in a fixed order. Destroy only
 * queues; FlushDestroyed does the freeing near the end of the tick. A component leaving a
 * per-frame list leaves a null hole until Tick compacts it, so indexes stay valid while a list is
 * walked. Entry points such as Tick and Activate open a CurrentScope so that callbacks find this
 * scene through Scene::Current.
 */
#include "platform/engine/Scene.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace scrap {

namespace {
// The scene facades read, and every live scene oldest first: when the current one goes, the
// newest survivor takes over, whatever order scenes are destroyed in.
Scene* g_currentScene = nullptr;
std::vector<Scene*>& LiveScenes() {
  static std::vector<Scene*> live;
  return live;
}
constexpr int kUpdate = 0, kLate = 1, kFixed = 2;
}  // namespace

size_t SceneState::NextKey() {
  static size_t next = 0;
  return next++;
}

Scene::CurrentScope::CurrentScope(Scene* scene) : previous_(g_currentScene) {
  g_currentScene = scene;
}

Scene::CurrentScope::~CurrentScope() {
  // Nothing changed (the common case: the scene was current already). A destroyed scene is never
  // current, so previous_ is alive here.
  if (g_currentScene == previous_) return;
  // A scope never brings back a scene that was destroyed inside it.
  auto& live = LiveScenes();
  if (std::find(live.begin(), live.end(), previous_) != live.end()) {
    g_currentScene = previous_;
  } else {
    g_currentScene = live.empty() ? nullptr : live.back();
  }
}

Scene::Scene() {
  LiveScenes().push_back(this);
  g_currentScene = this;
  updateList_.reserve(1024);
  lateList_.reserve(256);
  fixedList_.reserve(256);
  pendingStart_.reserve(256);
  startScratch_.reserve(256);
  all_.reserve(1024);
}

Scene::~Scene() {
  tearingDown_ = true;
  {
    // Objects first, with their callbacks: components may still talk to subsystems and to the
    // scene's state, which go last.
    CurrentScope scope(this);
    while (!roots_.empty()) DestroyNow(roots_.back(), true);
    while (!all_.empty()) FreeObject(all_.back().get());  // staged leftovers
    // Every subsystem hears of the shutdown before the first one is destroyed.
    for (auto& [type, s] : subsystems_) s->OnSceneShutdown();
    subsystems_.clear();
    states_.clear();
  }
  // This scene must leave the live list before a successor is picked, or live.back() could be the
  // scene being destroyed.
  auto& live = LiveScenes();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  if (g_currentScene == this) g_currentScene = live.empty() ? nullptr : live.back();
}

Scene* Scene::Current() {
  return g_currentScene;
}

// Creates an object that is either live or staged. A staged one is owned by all_ but stays
// inactive and out of roots_, so Find does not see it until Activate.
GameObject* Scene::NewObject(std::string name, Transform* parent, bool live) {
  auto go = std::make_unique<GameObject>(this, std::move(name));
  GameObject* raw = go.get();
  // Remembering its place in all_ lets FreeObject remove the object without a search.
  raw->sceneIndex_ = all_.size();
  raw->live_ = live;
  all_.push_back(std::move(go));
  if (parent) {
    raw->transform_.parent_ = parent;
    parent->children_.push_back(&raw->transform_);
    raw->activeInHierarchy_ = live && parent->gameObject()->ActiveInHierarchy();
  } else {
    if (live) roots_.push_back(raw);
    raw->activeInHierarchy_ = live;
  }
  return raw;
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
  return NewObject(std::move(name), parent, true);
}

GameObject* Scene::CreateStaged(std::string name, Transform* parent) {
  return NewObject(std::move(name), parent, false);
}

void Scene::Activate(GameObject* root) {
  CurrentScope scope(this);
  // Everything below root becomes live; the activation pass then runs the callbacks.
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* go = stack.back();
    stack.pop_back();
    go->live_ = true;
    // Cleared because ActivateTree descends only into children that are not yet marked active.
    go->activeInHierarchy_ = false;
    for (Transform* c : go->transform_.Children()) stack.push_back(c->gameObject());
  }
  // NewObject kept a staged object out of roots_, so a parentless one joins them here.
  if (!root->transform_.Parent()) roots_.push_back(root);
  const Transform* parent = root->transform_.Parent();
  if (root->activeSelf_ && (!parent || parent->gameObject()->ActiveInHierarchy())) {
    ActivateTree(root, true);
  }
}

void Scene::DiscardStaged(GameObject* root) {
  // A live object is left alone: this path frees without OnDisable or OnDestroy, which live
  // components are owed.
  if (root->live_) return;
  root->transform_.DetachFromParent();
  FreeObject(root);
}

void Scene::AwakeAndEnable(Component* c) {
  CurrentScope scope(this);
  if (!(c->flags_ & Component::kAwake)) {
    // Set before the call, so an activation nested inside Awake does not run Awake a second time.
    c->flags_ |= Component::kAwake;
    c->Awake();
  }
  // Tested only after Awake, which may itself have disabled the component, deactivated its object
  // or queued its destruction.
  if (c->enabled_ && c->gameObject_->activeInHierarchy_ &&
      !(c->flags_ & Component::kEnabledCalled) && !(c->flags_ & Component::kDestroyQueued)) {
    EnableComponent(c);
  }
}

void Scene::ActivateTree(GameObject* root, bool sortByOrder) {
  CurrentScope scope(this);
  // Each nesting level has its own scratch vector, kept for reuse by later activations at the same
  // depth.
  if (activationDepth_ >= static_cast<int>(activationScratch_.size())) {
    activationScratch_.emplace_back();
  }
  // A creation call that activates more objects nests a deeper activation, which may grow the
  // scratch list and move this level's vector: reach it by index, never through a reference
  // held across those calls.
  const size_t depth = static_cast<size_t>(activationDepth_++);
  std::vector<Component*>& comps = activationScratch_[depth];
  comps.clear();
  // Mark the whole newly active part first, so creation calls see their children active.
  struct Walk {
    static void Mark(GameObject* go, std::vector<Component*>& out) {
      go->activeInHierarchy_ = true;
      go->transform_.MarkDirty();
      for (auto& c : go->components_) out.push_back(c.get());
      for (Transform* child : go->transform_.Children()) {
        GameObject* cg = child->gameObject();
        // A child switched off by its own activeSelf_ keeps its whole branch inactive, and a
        // staged child waits for its own Activate.
        if (cg->activeSelf_ && cg->live_ && !cg->activeInHierarchy_) Mark(cg, out);
      }
    }
  };
  Walk::Mark(root, comps);
  if (sortByOrder) {
    // Stable, so components with equal execution order keep hierarchy order: parents before
    // children.
    std::stable_sort(comps.begin(), comps.end(), [](Component* a, Component* b) {
      return a->ExecutionOrder() < b->ExecutionOrder();
    });
  }
  for (size_t i = 0; i < activationScratch_[depth].size(); ++i) {
    Component* c = activationScratch_[depth][i];
    // The Awake or OnEnable of an earlier component may have deactivated this object or queued
    // this component, so both are checked again.
    if (!c->gameObject_->activeInHierarchy_ || (c->flags_ & Component::kDestroyQueued)) continue;
    AwakeAndEnable(c);
  }
  activationScratch_[depth].clear();
  --activationDepth_;
}

void Scene::DeactivateTree(GameObject* root) {
  if (!root->activeInHierarchy_) return;
  CurrentScope scope(this);
  // Cleared before the callbacks, so OnDisable already sees the object as inactive, and a nested
  // call for the same object returns at once.
  root->activeInHierarchy_ = false;
  for (auto& c : root->components_) {
    if (c->flags_ & Component::kEnabledCalled) DisableComponent(c.get());
    c->StopAllSequences();
  }
  // Iterate by index: a disable callback may re-parent children.
  auto& children = root->transform_.children_;
  for (size_t i = 0; i < children.size(); ++i) DeactivateTree(children[i]->gameObject());
}

void Scene::EnableComponent(Component* c) {
  CurrentScope scope(this);
  // The flag and list slots are set before OnEnable runs, so if OnEnable disables the component
  // again, DisableComponent finds everything to undo.
  c->flags_ |= Component::kEnabledCalled;
  if (!(c->flags_ & Component::kNoUpdate) && c->updateSlot_ < 0) {
    c->updateSlot_ = static_cast<int32_t>(updateList_.size());
    updateList_.push_back(c);
  }
  if (!(c->flags_ & Component::kNoLateUpdate) && c->lateSlot_ < 0) {
    c->lateSlot_ = static_cast<int32_t>(lateList_.size());
    lateList_.push_back(c);
  }
  if (!(c->flags_ & Component::kNoFixedUpdate) && c->fixedSlot_ < 0) {
    c->fixedSlot_ = static_cast<int32_t>(fixedList_.size());
    fixedList_.push_back(c);
  }
  // Start runs once in a component's life: kStarted stays set through disabling, so enabling it
  // again does not queue another Start.
  if (!(c->flags_ & (Component::kStarted | Component::kStartQueued))) {
    c->flags_ |= Component::kStartQueued;
    pendingStart_.push_back(c);
  }
  c->OnEnable();
}

// Nulls the entry instead of erasing it, because erasing would shift later components under a
// running loop and make their stored slots wrong. A slot of -1 means not listed, so repeated calls
// do nothing.
void Scene::RemoveFromList(std::vector<Component*>& list, int32_t& slot, int& holes) {
  if (slot < 0) return;
  list[static_cast<size_t>(slot)] = nullptr;
  slot = -1;
  ++holes;
}

void Scene::DisableComponent(Component* c) {
  CurrentScope scope(this);
  // Cleared before OnDisable, so a nested disable does not call it twice. A queued Start stays
  // queued; RunStarts drops it if the component is still disabled.
  c->flags_ &= ~Component::kEnabledCalled;
  RemoveFromList(updateList_, c->updateSlot_, updateHoles_);
  RemoveFromList(lateList_, c->lateSlot_, lateHoles_);
  RemoveFromList(fixedList_, c->fixedSlot_, fixedHoles_);
  c->OnDisable();
}

void Scene::AddRoot(GameObject* go) {
  roots_.push_back(go);
}

void Scene::RemoveRoot(GameObject* go) {
  auto it = std::find(roots_.begin(), roots_.end(), go);
  if (it != roots_.end()) roots_.erase(it);
}

// Matches the first path part against active roots and hands the rest to the root's transform: for
// "A/B/C" it looks for root "A", then "B/C" below it. If that fails, later roots of the same name
// are tried.
GameObject* Scene::Find(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (GameObject* r : roots_) {
    if (r->Name() != first || !r->ActiveInHierarchy()) continue;
    if (slash == std::string_view::npos) return r;
    Transform* t = r->transform()->Find(path.substr(slash + 1));
    if (t && t->gameObject()->ActiveInHierarchy()) return t->gameObject();
  }
  return nullptr;
}

void Scene::Destroy(GameObject* object, float delay) {
  if (!object || object->destroyQueued_) return;
  if (delay > 0) {
    // The delay runs in game time, so it stands still while timeScale is 0. The weak reference
    // lets the object die earlier by another route.
    delayed_.push_back({Ref<GameObject>(object), clock_.gameTime + delay});
    return;
  }
  object->destroyQueued_ = true;
  destroyQueue_.push_back(object);
}

void Scene::Destroy(Component* component) {
  if (!component || (component->flags_ & Component::kDestroyQueued)) return;
  component->flags_ |= Component::kDestroyQueued;
  if (component->gameObject_) component->gameObject_->ForgetLookups();
  componentDestroyQueue_.push_back(component);
}

// Destroys within the call instead of queueing, so pointers to the object or anything below it are
// invalid on return.
void Scene::DestroyImmediate(GameObject* object) {
  CurrentScope scope(this);
  if (object) DestroyNow(object, true);
}

void Scene::DestroyNow(GameObject* object, bool callbacks) {
  if (callbacks && object->live_) {
    // The whole tree is deactivated first, so OnDisable has run throughout before the first
    // OnDestroy.
    DeactivateTree(object);
    std::vector<GameObject*> stack{object};
    while (!stack.empty()) {
      GameObject* go = stack.back();
      stack.pop_back();
      for (auto& c : go->components_) {
        c->StopAllSequences();
        // Only a component that had its Awake gets OnDestroy, and clearing the flag first keeps it
        // to one call.
        if (c->flags_ & Component::kAwake) {
          c->flags_ &= ~Component::kAwake;
          c->OnDestroy();
        }
      }
      for (Transform* child : go->transform_.Children()) stack.push_back(child->gameObject());
    }
  }
  if (object->transform_.Parent()) {
    // Unlinks the object from its surviving parent, which would otherwise keep a pointer to a
    // freed transform.
    object->transform_.DetachFromParent();
  } else if (object->live_) {
    RemoveRoot(object);
  }
  FreeObject(object);
}

void Scene::FreeObject(GameObject* object) {
  // Children first; each child removes itself from its parent's list as it goes.
  while (!object->transform_.children_.empty()) {
    GameObject* child = object->transform_.children_.back()->gameObject();
    object->transform_.children_.pop_back();
    child->transform_.parent_ = nullptr;
    FreeObject(child);
  }
  for (auto& c : object->components_) {
    RemoveFromList(updateList_, c->updateSlot_, updateHoles_);
    RemoveFromList(lateList_, c->lateSlot_, lateHoles_);
    RemoveFromList(fixedList_, c->fixedSlot_, fixedHoles_);
    c->StopAllSequences();
    // The queue holds raw pointers, so the entry is nulled before the component is freed;
    // RunStarts skips nulls.
    if (c->flags_ & Component::kStartQueued) {
      std::replace(pendingStart_.begin(), pendingStart_.end(), c.get(),
                   static_cast<Component*>(nullptr));
    }
  }
  // Swap and pop: freeing index 1 of 5 moves the last object from 4 to 1 and updates its
  // sceneIndex_. So all_ does not keep creation order.
  size_t index = object->sceneIndex_;
  if (index != all_.size() - 1) {
    std::swap(all_[index], all_.back());
    all_[index]->sceneIndex_ = index;
  }
  all_.pop_back();  // frees the object and its components
}

// Removes one component while its object lives on, in the order OnDisable, OnDestroy, then
// freeing. References to it must be gone from the lists and the Start queue before the erase,
// which deletes it.
void Scene::DestroyComponentNow(Component* c) {
  GameObject* go = c->gameObject_;
  if (c->flags_ & Component::kEnabledCalled) DisableComponent(c);
  c->StopAllSequences();
  if (c->flags_ & Component::kAwake) {
    c->flags_ &= ~Component::kAwake;
    c->OnDestroy();
  }
  RemoveFromList(updateList_, c->updateSlot_, updateHoles_);
  RemoveFromList(lateList_, c->lateSlot_, lateHoles_);
  RemoveFromList(fixedList_, c->fixedSlot_, fixedHoles_);
  if (c->flags_ & Component::kStartQueued) {
    std::replace(pendingStart_.begin(), pendingStart_.end(), c, static_cast<Component*>(nullptr));
  }
  auto& comps = go->components_;
  auto it = std::find_if(comps.begin(), comps.end(), [c](auto& p) { return p.get() == c; });
  if (it != comps.end()) comps.erase(it);
  go->ForgetLookups();
}

void Scene::FlushDestroyed() {
  if (!delayed_.empty()) {
    size_t kept = 0;
    for (auto& d : delayed_) {
      // The object has already been destroyed another way, so its entry is dropped.
      if (!d.object) continue;
      if (clock_.gameTime >= d.at) {
        Destroy(d.object.Get());
      } else {
        // Entries not yet due are packed to the front in place, and the resize below cuts off the
        // rest.
        delayed_[kept++] = d;
      }
    }
    delayed_.resize(kept);
  }
  // Destroy callbacks may queue more; loop until nothing is left.
  while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
    while (!componentDestroyQueue_.empty()) {
      Component* c = componentDestroyQueue_.back();
      componentDestroyQueue_.pop_back();
      // If the whole object is queued too, the component is left to go with it.
      if (!c->gameObject_->destroyQueued_) DestroyComponentNow(c);
    }
    if (!destroyQueue_.empty()) {
      // Weak references, because destroying one entry can free another: if a parent and its child
      // are both queued and the parent goes first, the child's reference reads empty and is
      // skipped.
      std::vector<Ref<GameObject>> batch;
      batch.reserve(destroyQueue_.size());
      for (GameObject* go : destroyQueue_) batch.emplace_back(go);
      destroyQueue_.clear();
      for (auto& ref : batch) {
        if (GameObject* go = ref.Get()) DestroyNow(go, true);
      }
    }
  }
}

void Scene::InsertSubsystem(std::type_index type, std::unique_ptr<Subsystem> s) {
  int order = s->Order();
  // Inserting before the first higher order keeps the list sorted, with equal orders in the order
  // they were added.
  auto it = std::find_if(subsystems_.begin(), subsystems_.end(),
                         [order](auto& p) { return p.second->Order() > order; });
  subsystems_.insert(it, {type, std::move(s)});
  orderDirty_ = true;  // a loop running now keeps its list; the next phase sees the newcomer
}

void Scene::RefreshSubsystemOrder() {
  phaseOrder_.clear();
  for (auto& [type, s] : subsystems_) phaseOrder_.push_back(s.get());
  orderDirty_ = false;
}

void Scene::RunStarts() {
  if (pendingStart_.empty()) return;
  startScratch_.clear();
  // Swapped out so that components enabled during a Start collect in pendingStart_ and wait for
  // the next call instead of growing the list being walked.
  startScratch_.swap(pendingStart_);
  for (Component* c : startScratch_) {
    if (!c) continue;
    c->flags_ &= ~Component::kStartQueued;
    // A component disabled since it was queued loses its place, but with kStartQueued cleared,
    // enabling it later queues it again.
    if (c->HasStarted() || !c->IsActiveAndEnabled()) continue;
    c->flags_ |= Component::kStarted;
    c->Start();
  }
  startScratch_.clear();
}

void Scene::RunList(std::vector<Component*>& list, int which) {
  // Walks by index and rereads the size, since callbacks may append and reallocate the list. A
  // newcomer that has not had its Start is passed over until a later frame.
  for (size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (!c || !(c->flags_ & Component::kStarted)) continue;
    switch (which) {
      case kUpdate:
        c->Update();
        // The opt-out flag may have been set during the call; the component then leaves this list
        // and is not visited again.
        if ((c->flags_ & Component::kNoUpdate) && c->updateSlot_ >= 0) {
          RemoveFromList(updateList_, c->updateSlot_, updateHoles_);
        }
        break;
      case kLate:
        c->LateUpdate();
        if ((c->flags_ & Component::kNoLateUpdate) && c->lateSlot_ >= 0) {
          RemoveFromList(lateList_, c->lateSlot_, lateHoles_);
        }
        break;
      default:
        c->FixedUpdate();
        if ((c->flags_ & Component::kNoFixedUpdate) && c->fixedSlot_ >= 0) {
          RemoveFromList(fixedList_, c->fixedSlot_, fixedHoles_);
        }
        break;
    }
  }
}

// Closes the holes while keeping the order, and rewrites each slot to match: [a, null, b] becomes
// [a, b] and b's slot goes from 2 to 1. It must not run while the list is being walked.
void Scene::Compact(std::vector<Component*>& list, int which) {
  size_t kept = 0;
  for (Component* c : list) {
    if (!c) continue;
    int32_t& slot = which == kUpdate ? c->updateSlot_
                    : which == kLate ? c->lateSlot_
                                     : c->fixedSlot_;
    slot = static_cast<int32_t>(kept);
    list[kept++] = c;
  }
  list.resize(kept);
}

void Scene::Tick(float realDelta) {
  CurrentScope scope(this);
  TimeState& t = clock_;
  ++t.frameCount;
  t.unscaledDeltaTime = realDelta;
  t.realTime += realDelta;
  // The cap comes before the scale: with a maximum of 0.1 and a timeScale of 0.5, a 0.5 s hitch
  // advances the game by 0.05 s, while realTime takes the full 0.5. It also limits how many
  // physics steps one frame can owe.
  t.deltaTime = std::min(realDelta, t.maximumDeltaTime) * t.timeScale;
  t.gameTime += t.deltaTime;
  sequences_.BeginFrame(t.frameCount);

  // 1. Input.
  input_.BeginFrame();
  ForEachSubsystem([&](Subsystem& s) { s.OnInput(); });

  // 2. First-frame calls.
  RunStarts();

  // 3. Physics steps in scaled game time.
  while (t.fixedTime + t.fixedDeltaTime <= t.gameTime + 1e-9) {
    // Time left over carries into the next frame: with a step of 0.02 and gameTime at 0.05, steps
    // end at 0.02 and 0.04 and 0.01 remains. The small tolerance in the condition keeps rounding
    // from delaying a step that is due.
    t.fixedTime += t.fixedDeltaTime;
    t.inFixedStep = true;
    RunList(fixedList_, kFixed);
    ForEachSubsystem([&](Subsystem& s) { s.OnFixedStep(t.fixedDeltaTime); });
    sequences_.RunPhysicsPhase();
    t.inFixedStep = false;
  }

  // 4. Frame callbacks, sequences, tweens, animators, late callbacks, cameras.
  RunList(updateList_, kUpdate);
  sequences_.RunFramePhase(t.frameCount);
  ForEachSubsystem([&](Subsystem& s) { s.OnTweens(t.deltaTime); });
  ForEachSubsystem([&](Subsystem& s) { s.OnAnimate(t.deltaTime); });
  RunList(lateList_, kLate);
  ForEachSubsystem([&](Subsystem& s) { s.OnCameras(t.deltaTime); });

  // 5. Render, end of frame, destruction.
  ForEachSubsystem([&](Subsystem& s) { s.OnRender(); });
  sequences_.RunEndOfFramePhase();
  // Runs after rendering and the end-of-frame sequences, so an object queued during the frame
  // still exists in those phases.
  FlushDestroyed();
  // Compacting waits until here because the loops over the lists are done, and FlushDestroyed may
  // just have made more holes.
  if (updateHoles_ > 0) {
    Compact(updateList_, kUpdate);
    updateHoles_ = 0;
  }
  if (lateHoles_ > 0) {
    Compact(lateList_, kLate);
    lateHoles_ = 0;
  }
  if (fixedHoles_ > 0) {
    Compact(fixedList_, kFixed);
    fixedHoles_ = 0;
  }
  ForEachSubsystem([&](Subsystem& s) { s.OnEndFrame(); });
}

}  // namespace scrap
