// Two scenes, side by side or one after the other, share no layer names, physics settings,
// script hooks, control actions, event subscribers or singletons.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "game/core/EventManager.h"
#include "game/core/MainManager.h"
#include "game/ui/ButtonCustom.h"
#include "platform/Engine.h"
#include "platform/Physics.h"

using namespace scrap;

namespace {

// Subscribes at creation and hooks a dump field and a command into its scene, as managers do.
class IsolationListener : public Component {
 public:
  int heard = 0;
  void Awake() override {
    EventManager::OnLevelEnd += GameAction::Bind(this, &IsolationListener::Hear);
    dump_ = ScriptHooks::AddDump("listener", [this] { return heard; });
    command_ = ScriptHooks::AddCommand("listen", [](const auto&, std::string&) { return 1; });
  }
  void OnDestroy() override {
    EventManager::OnLevelEnd -= GameAction::Bind(this, &IsolationListener::Hear);
    ScriptHooks::Remove(dump_);
    ScriptHooks::Remove(command_);
  }
  void Hear() { ++heard; }

 private:
  int dump_ = 0, command_ = 0;
};

const char* kSettings = R"({
  "layers": {"8": "Scrape", "12": "Ghost"},
  "ignoreCollisions": [["Ghost", "Default"]],
  "gravity": [0, -3, 0],
  "queriesHitTriggers": false
})";

// Everything a scene has set up: settings, a listener, a registry, a bus, an action.
struct Furnished {
  Scene scene;
  IsolationListener* listener = nullptr;
  Furnished() {
    Physics::LoadSettings(nlohmann::json::parse(kSettings));
    GameObject* root = scene.CreateObject("Root");
    root->AddComponent<MainManager>();
    root->AddComponent<EventManager>();
    listener = scene.CreateObject("IsolationListener")->AddComponent<IsolationListener>();
    UiActions::Register("Test.Furnished", [] {});
  }
};

// What a scene that set nothing up must see.
void ExpectPristine(Scene& scene) {
  Scene::CurrentScope scope(&scene);
  EXPECT_EQ(Layers::NameToLayer("Scrape"), -1);
  EXPECT_EQ(Layers::NameToLayer("Ghost"), -1);
  EXPECT_EQ(Layers::NameToLayer("Default"), 0) << "the built-in names stay";
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(12, 0));
  EXPECT_FLOAT_EQ(Physics::Gravity().y, -9.81f);
  EXPECT_TRUE(Physics::QueriesHitTriggers());
  nlohmann::json dump;
  ScriptHooks::CollectDump(dump);
  EXPECT_FALSE(dump.contains("listener"));
  EXPECT_FALSE(ScriptHooks::HasCommand("listen"));
  EXPECT_EQ(UiActions::Find("Test.Furnished"), nullptr);
  EXPECT_NE(UiActions::Find("LevelManager.StartLevel"), nullptr) << "built-in names are code";
  EXPECT_EQ(EventManager::OnLevelEnd.Count(), 0);
  EXPECT_EQ(MainManager::Instance(), nullptr);
  EXPECT_EQ(EventManager::Instance(), nullptr);
}

TEST(SceneIsolationTest, ASceneBuiltAfterAnotherStartsFromNothing) {
  {
    Furnished first;
    EXPECT_EQ(Layers::NameToLayer("Ghost"), 12);
    EXPECT_EQ(EventManager::OnLevelEnd.Count(), 1);
  }
  Scene second;
  ExpectPristine(second);
}

TEST(SceneIsolationTest, ScenesSideBySideKeepTheirOwnState) {
  Furnished first;
  Scene second;  // now the current scene
  ExpectPristine(second);

  // The first scene kept everything it set up.
  Scene::CurrentScope scope(&first.scene);
  EXPECT_EQ(Layers::NameToLayer("Ghost"), 12);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(12, 0));
  EXPECT_FLOAT_EQ(Physics::Gravity().y, -3.0f);
  EXPECT_FALSE(Physics::QueriesHitTriggers());
  EXPECT_TRUE(ScriptHooks::HasCommand("listen"));
  EXPECT_NE(UiActions::Find("Test.Furnished"), nullptr);
  ASSERT_NE(MainManager::Instance(), nullptr);
  EXPECT_EQ(MainManager::Instance()->gameObject()->GetScene(), &first.scene);
}

TEST(SceneIsolationTest, RaisesReachOnlyTheRaisingScenesHandlers) {
  Furnished first;
  Furnished second;
  {
    Scene::CurrentScope scope(&first.scene);
    EventManager::OnLevelEnd.Raise();
  }
  EXPECT_EQ(first.listener->heard, 1);
  EXPECT_EQ(second.listener->heard, 0);
  EventManager::Instance()->LevelEndEvent();  // outside any scope: the newest scene's bus
  EXPECT_EQ(first.listener->heard, 1);
  EXPECT_EQ(second.listener->heard, 1);
}

TEST(SceneIsolationTest, EachSceneKeepsItsOwnSingletons) {
  Furnished first;
  Furnished second;  // a second registry in another scene is not a duplicate
  for (Furnished* f : {&first, &second}) {
    Scene::CurrentScope scope(&f->scene);
    ASSERT_NE(MainManager::Instance(), nullptr);
    EXPECT_EQ(MainManager::Instance()->gameObject()->GetScene(), &f->scene);
    ASSERT_NE(EventManager::Instance(), nullptr);
    EXPECT_EQ(EventManager::Instance()->gameObject()->GetScene(), &f->scene);
  }
}

TEST(SceneIsolationTest, CallbacksOfAnOlderSceneReachItsOwnState) {
  Scene first;
  Scene second;  // current from here on
  // Created in the older scene while the newer one is current: it subscribes and hooks there.
  auto* listener = first.CreateObject("IsolationListener")->AddComponent<IsolationListener>();
  EXPECT_EQ(EventManager::OnLevelEnd.Count(), 0);
  EXPECT_FALSE(ScriptHooks::HasCommand("listen"));
  {
    Scene::CurrentScope scope(&first);
    EXPECT_EQ(EventManager::OnLevelEnd.Count(), 1);
    EXPECT_TRUE(ScriptHooks::HasCommand("listen"));
  }
  first.DestroyImmediate(listener->gameObject());
  Scene::CurrentScope scope(&first);
  EXPECT_EQ(EventManager::OnLevelEnd.Count(), 0) << "its destroy callback reached its own scene";
  EXPECT_FALSE(ScriptHooks::HasCommand("listen"));
}

TEST(SceneIsolationTest, TheNewestLiveSceneIsCurrentWhateverOrderScenesGo) {
  auto first = std::make_unique<Scene>();
  auto second = std::make_unique<Scene>();
  EXPECT_EQ(Scene::Current(), second.get());
  first.reset();
  EXPECT_EQ(Scene::Current(), second.get());
  second.reset();
  EXPECT_EQ(Scene::Current(), nullptr);
  {
    Scene third;
    Scene::CurrentScope scope(&third);
  }
  EXPECT_EQ(Scene::Current(), nullptr) << "a scope never brings back a destroyed scene";
}

}  // namespace
