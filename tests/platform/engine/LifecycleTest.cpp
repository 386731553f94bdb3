/*
 * Checks when component callbacks run and in what order, from activation through frames to
 * destruction. Recorder components append "id.Callback" to a list that the fixture provides for
 * each test, and the tests compare that list with the expected sequence. Components added to an
 * object from CreateObject wake at once, while those on a CreateStaged object wait for Activate,
 * which leaves time to set fields first. The remaining tests cover references that outlive their
 * objects, subsystems added in the middle of a frame and activation from inside Awake.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"

using namespace scrap;

namespace {

// Points at the running test's list and is null otherwise. A scene local to a test body is
// destroyed before TearDown clears this, so its last callbacks still find the list.
std::vector<std::string>* g_events = nullptr;

// Writes every callback it receives into the shared event list.
class Recorder : public Component {
 public:
  std::string id;
  int order = 0;
  // Lower values run first; the default of 0 places a component between negative and positive
  // orders.
  int ExecutionOrder() const override { return order; }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Load(ContentReader& r) override {
    r.Read("id", id);
    r.Read("order", order);
  }

 private:
  // The id is read at the moment of the call, so renaming a component changes its later entries
  // but not those already written.
  void Note(const char* what) {
    if (g_events) g_events->push_back(id + "." + what);
  }
};
SCRAP_REGISTER_COMPONENT(Recorder);

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { g_events = &events; }
  void TearDown() override { g_events = nullptr; }
  // On a live object Awake and OnEnable have already run with an empty id by the time it is set.
  // On a staged object they still lie ahead and carry the id.
  Recorder* Add(GameObject* go, const std::string& id) {
    auto* r = go->AddComponent<Recorder>();
    r->id = id;
    return r;
  }
  std::vector<std::string> events;
};

TEST_F(LifecycleTest, FirstFramesRunInFrameOrder) {
  Scene scene;
  GameObject* go = scene.CreateObject("a");
  Recorder* r = go->AddComponent<Recorder>();
  r->id = "a";  // set after Awake/OnEnable, which record as ".Awake"
  events.clear();
  // With the fixed step equal to the frame time, each tick gives exactly one FixedUpdate. Start
  // comes before it, in the first frame alone.
  scene.Clock().fixedDeltaTime = 1.0f / 60.0f;
  scene.Tick(1.0f / 60.0f);
  scene.Tick(1.0f / 60.0f);
  std::vector<std::string> expected = {"a.Start",      "a.FixedUpdate", "a.Update",
                                       "a.LateUpdate", "a.FixedUpdate", "a.Update",
                                       "a.LateUpdate"};
  EXPECT_EQ(events, expected);
}

TEST_F(LifecycleTest, DeactivatingParentDisablesSubtreeOnce) {
  Scene scene;
  GameObject* parent = scene.CreateObject("p");
  GameObject* child = scene.CreateObject("c", parent->transform());
  Add(parent, "p");
  Add(child, "c");
  scene.Tick(0.016f);
  events.clear();
  child->SetActive(false);
  // Only p.OnDisable is added, since the child's own call was already made when it was switched
  // off.
  parent->SetActive(false);  // child already inactive: no second OnDisable
  EXPECT_EQ(events, (std::vector<std::string>{"c.OnDisable", "p.OnDisable"}));
  EXPECT_FALSE(child->ActiveInHierarchy());
  events.clear();
  parent->SetActive(true);  // child stays inactive on its own flag
  EXPECT_EQ(events, (std::vector<std::string>{"p.OnEnable"}));
  EXPECT_FALSE(child->ActiveInHierarchy());
  child->SetActive(true);
  EXPECT_TRUE(child->ActiveInHierarchy());
}

TEST_F(LifecycleTest, DisabledComponentIsAwakeButNeverStarted) {
  Scene scene;
  GameObject* go = scene.CreateStaged("s");
  Recorder* r = go->AddComponent<Recorder>();
  r->id = "r";
  // Set while the object is still staged, so OnEnable has not run yet. The expected lists show
  // that Awake needs just an active object, while OnEnable, Start and the updates also wait for
  // the component to be enabled.
  r->SetEnabled(false);
  scene.Clock().fixedDeltaTime = 10.0f;  // keep physics steps out of this frame list
  scene.Activate(go);
  scene.Tick(0.016f);
  EXPECT_EQ(events, (std::vector<std::string>{"r.Awake"}));
  r->SetEnabled(true);
  scene.Tick(0.016f);
  EXPECT_EQ(events, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update",
                                              "r.LateUpdate"}));
}

TEST_F(LifecycleTest, ObjectBuiltInactiveWakesOnFirstActivation) {
  Scene scene;
  GameObject* go = scene.CreateStaged("s");
  Add(go, "r");
  // The object is inactive when Activate reaches it, so even Awake is held back until
  // SetActive(true).
  go->SetActive(false);
  scene.Activate(go);
  EXPECT_TRUE(events.empty());
  go->SetActive(true);
  EXPECT_EQ(events, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
}

TEST_F(LifecycleTest, ExecutionOrderSortsCreationCallsOfABuild) {
  Scene scene;
  GameObject* root = scene.CreateStaged("root");
  GameObject* child = scene.CreateStaged("child", root->transform());
  // The sort spans the whole hierarchy: the child's -100 runs before both root components,
  // although the root was built first. Each component gets Awake and OnEnable together before the
  // next one wakes.
  Add(root, "late")->order = 5;
  Add(child, "first")->order = -100;
  Add(root, "mid");
  scene.Activate(root);
  EXPECT_EQ(events, (std::vector<std::string>{"first.Awake", "first.OnEnable", "mid.Awake",
                                              "mid.OnEnable", "late.Awake", "late.OnEnable"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToEndOfFrameAndRefsEmpty) {
  Scene scene;
  GameObject* go = scene.CreateObject("victim");
  GameObject* child = scene.CreateObject("child", go->transform());
  Add(go, "v");
  Ref<GameObject> ref(go);
  Ref<Transform> childRef(child->transform());
  Ref<Recorder> compRef(go->GetComponent<Recorder>());
  // A 10 second step keeps FixedUpdate out of these short frames, and the first tick gets Start
  // done before the list is cleared.
  scene.Clock().fixedDeltaTime = 10.0f;
  scene.Tick(0.016f);
  events.clear();
  // Destroy just queues the object, so it still gets Update and LateUpdate in the next tick before
  // OnDisable and OnDestroy. The child goes with it, which empties childRef.
  scene.Destroy(go);
  EXPECT_TRUE(ref);  // still there until the end of the frame
  scene.Tick(0.016f);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(compRef);
  EXPECT_EQ(compRef.Get(), nullptr);
  EXPECT_EQ(events,
            (std::vector<std::string>{"v.Update", "v.LateUpdate", "v.OnDisable", "v.OnDestroy"}));
  EXPECT_EQ(scene.ObjectCount(), 0);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsGameTime) {
  Scene scene;
  GameObject* go = scene.CreateObject("victim");
  Ref<GameObject> ref(go);
  scene.Destroy(go, 0.5f);
  // 29 frames make about 0.483 s, short of the delay. The 30th lands on 0.5 s, where float
  // rounding could decide either way, so one more frame is allowed before the check.
  for (int i = 0; i < 29; ++i) scene.Tick(1.0f / 60.0f);
  EXPECT_TRUE(ref);
  scene.Tick(1.0f / 60.0f);
  scene.Tick(1.0f / 60.0f);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, ComponentDestroyLeavesObject) {
  Scene scene;
  GameObject* go = scene.CreateObject("o");
  Recorder* r = Add(go, "r");
  Ref<Recorder> ref(r);
  scene.Destroy(r);
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);  // queued components are not found
  scene.Tick(0.016f);
  EXPECT_FALSE(ref);
  EXPECT_EQ(go->Components().size(), 0u);
}

TEST_F(LifecycleTest, ReparentingUnderInactiveParentDeactivates) {
  Scene scene;
  GameObject* hidden = scene.CreateObject("hidden");
  hidden->SetActive(false);
  GameObject* go = scene.CreateObject("go");
  Add(go, "g");
  events.clear();
  // The object's own flag stays on, but the inactive parent makes it inactive in the hierarchy,
  // which calls OnDisable at once. It also leaves the root list, so "hidden" is the one root left.
  go->transform()->SetParent(hidden->transform());
  EXPECT_FALSE(go->ActiveInHierarchy());
  EXPECT_EQ(events, (std::vector<std::string>{"g.OnDisable"}));
  EXPECT_EQ(scene.Roots().size(), 1u);
}

TEST(RefTest, EmptyAfterDestructionAndCopiesShareState) {
  // Declared outside the block so that it outlives the scene. The final check then reads a
  // reference whose object has been freed, so its answer cannot come from the object's own memory.
  Ref<GameObject> copy;
  {
    Scene scene;
    GameObject* go = scene.CreateObject("x");
    Ref<GameObject> a(go);
    copy = a;
    Ref<GameObject> moved(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(moved.Get(), go);
    EXPECT_TRUE(copy == moved);
  }
  EXPECT_FALSE(copy);  // the scene and its objects are gone
}

}  // namespace

namespace {

// Adds another subsystem from inside its own frame hook, as a first-use facade would.
class Spawner : public scrap::Subsystem {
 public:
  struct Late : scrap::Subsystem {
    int cameras = 0;
    void OnCameras(float) override { ++cameras; }
  };
  void OnTweens(float) override {
    // The flag is set after the loop, so the first call adds forty times and later calls add
    // nothing. That many additions can make a growing list move its elements while the phase is
    // still walking it.
    for (int i = 0; i < 40 && !added; ++i) scrap::Scene::Current()->AddSubsystem<Late>();
    added = true;
  }
  bool added = false;
};

TEST(SceneSubsystemTest, SubsystemAddedDuringAPhaseJoinsFromTheNextPhase) {
  scrap::Scene scene;
  scene.AddSubsystem<Spawner>();
  scene.Tick(0.016f);
  auto* late = scene.GetSubsystem<Spawner::Late>();
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->cameras, 1) << "added in the tween phase, called in this frame's camera phase";
  scene.Tick(0.016f);
  EXPECT_EQ(late->cameras, 2);
}

}  // namespace

namespace {

// Activates its target from its creation call, as a pit stop switching its flag on does.
class ActivatesInAwake : public Component {
 public:
  GameObject* target = nullptr;
  bool awake = false;
  // The flag is set before the target is activated, because SetActive runs the target's Awake
  // inside this call.
  void Awake() override {
    awake = true;
    if (target) target->SetActive(true);
  }
};

TEST(LifecycleNestingTest, CreationCallsActivatingObjectsSeveralLevelsDeepWakeEverything) {
  // Each level of nesting grows the activation scratch list; the levels above must keep going
  // through their own components afterwards.
  Scene scene;
  GameObject* root = scene.CreateStaged("Root");
  std::vector<ActivatesInAwake*> all;
  GameObject* parent = root;
  for (int depth = 0; depth < 6; ++depth) {
    auto* a = parent->AddComponent<ActivatesInAwake>();
    all.push_back(a);
    GameObject* next = scene.CreateStaged("Nested" + std::to_string(depth), parent->transform());
    // Switched off by its own flag, so activating the root does not wake it; that is left to the
    // Awake of the component above. Each level's Awake therefore runs nested inside the previous
    // one, six components deep.
    next->SetActive(false);
    a->target = next;
    // Components after the activating one on the same object, woken after the nested call.
    all.push_back(parent->AddComponent<ActivatesInAwake>());
    parent = next;
  }
  scene.Activate(root);
  // The list holds two components per level, twelve in all. The second of each pair shows that
  // waking resumed on its object after the nested activation returned.
  for (ActivatesInAwake* a : all) EXPECT_TRUE(a->awake);
}

}  // namespace
