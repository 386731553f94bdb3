/*
 * Pins down the rules of the game's event lists: call order, duplicates, changes made during a
 * raise and destroyed subscribers. Handlers append their names to one global list, so an
 * expectation shows both who ran and in which order. The tests use the fixture's own GameEvent
 * except for the last, which goes through the EventManager component and its static lists and
 * therefore unsubscribes at its end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/EventManager.h"

using namespace scrap;

namespace {

// Outlives each test, so the fixture's constructor empties it. A test that raises twice clears it
// in between, or the second expectation would still hold the first raise's names.
std::vector<std::string> g_calls;

// A subscriber whose handlers note their name and may change subscriptions while running.
class Listener : public Component {
 public:
  std::string name;
  Listener* addDuringRaise = nullptr;
  Listener* removeDuringRaise = nullptr;
  GameEvent* event = nullptr;
  // The name is noted before any subscription changes. event must be set if either pointer is,
  // which Make takes care of.
  void Handle() {
    g_calls.push_back(name);
    if (addDuringRaise) event->Subscribe(GameAction::Bind(addDuringRaise, &Listener::Handle));
    if (removeDuringRaise)
      event->Unsubscribe(GameAction::Bind(removeDuringRaise, &Listener::Handle));
  }
  void Other() { g_calls.push_back(name + ".other"); }
};

class EventManagerTest : public ::testing::Test {
 protected:
  EventManagerTest() { g_calls.clear(); }
  Listener* Make(const std::string& name) {
    auto* l = scene.CreateObject(name)->AddComponent<Listener>();
    l->name = name;
    l->event = &event;
    return l;
  }
  Scene scene;
  GameEvent event;
};

TEST_F(EventManagerTest, EmptyRaiseAndUnknownUnsubscribeDoNothing) {
  event.Raise();
  Listener* a = Make("a");
  event.Unsubscribe(GameAction::Bind(a, &Listener::Handle));
  EXPECT_EQ(event.Count(), 0);
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(EventManagerTest, DuplicatesRunTwiceAndOneUnsubscribeRemovesTheLastEntry) {
  Listener* a = Make("a");
  Listener* b = Make("b");
  event += GameAction::Bind(a, &Listener::Handle);
  event += GameAction::Bind(b, &Listener::Handle);
  event += GameAction::Bind(a, &Listener::Handle);
  event += GameAction::Bind(a, &Listener::Other);  // same component, other operation
  event.Raise();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a", "b", "a", "a.other"}));
  g_calls.clear();
  // The list is a, b, a, a.other. The match nearest the end is the third entry, as a.other differs
  // by method; removing the first instead would leave b, a, a.other.
  event -= GameAction::Bind(a, &Listener::Handle);
  event.Raise();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a", "b", "a.other"}));
}

TEST_F(EventManagerTest, RaiseRunsTheSnapshotTakenWhenItBegan) {
  Listener* finish = Make("finish");
  Listener* oldStage = Make("oldStage");
  Listener* nextStage = Make("nextStage");
  // Like the level manager at a pit stop: it drops the finished stage and adds the next one.
  finish->removeDuringRaise = oldStage;
  finish->addDuringRaise = nextStage;
  event += GameAction::Bind(finish, &Listener::Handle);
  event += GameAction::Bind(oldStage, &Listener::Handle);
  event.Raise();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"finish", "oldStage"}));
  g_calls.clear();
  // Without this reset, finish would subscribe nextStage again during the second raise.
  finish->removeDuringRaise = finish->addDuringRaise = nullptr;
  event.Raise();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"finish", "nextStage"}));
}

TEST_F(EventManagerTest, DestroyedSubscriberIsSkipped) {
  Listener* a = Make("a");
  Listener* b = Make("b");
  event += GameAction::Bind(a, &Listener::Handle);
  event += GameAction::Bind(b, &Listener::Handle);
  scene.Destroy(a->gameObject());
  // Gives the destruction a frame to take effect; the entry for a is deliberately left subscribed.
  scene.Tick(0.016f);
  event.Raise();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"b"}));
}

TEST_F(EventManagerTest, SecondBusRemovesOnlyItselfAndRaisesReachTheScenesLists) {
  GameObject* first = scene.CreateObject("bus");
  auto* bus = first->AddComponent<EventManager>();
  GameObject* second = scene.CreateObject("bus2");
  // A bystander that shows the surplus bus removes its component and not the whole object.
  second->AddComponent<Listener>();
  second->AddComponent<EventManager>();
  scene.Tick(0.016f);
  EXPECT_EQ(EventManager::Instance(), bus);
  EXPECT_EQ(second->GetComponent<EventManager>(), nullptr);
  EXPECT_NE(second->GetComponent<Listener>(), nullptr);
  Listener* a = Make("a");
  EventManager::OnLevelEnd += GameAction::Bind(a, &Listener::Handle);
  EventManager::Instance()->LevelEndEvent();
  // Raises a different list, so a is noted once and not twice.
  EventManager::Instance()->LevelStartEvent();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a"}));
  EventManager::OnLevelEnd -= GameAction::Bind(a, &Listener::Handle);
}

}  // namespace
