// Looking components up by type gives the first live match whatever was asked before: answers
// that are remembered never outlive a change of the object's components.
#include <gtest/gtest.h>

#include "platform/Engine.h"

using namespace scrap;

namespace {

class Base : public Component {};
class Left : public Base {};
class Right : public Base {};
class Other : public Component {};
/// An interface a component may carry beside its base, as the enemies' do.
struct Marked {
  virtual ~Marked() = default;
};
class MarkedRight : public Right, public Marked {};
// Each N makes a distinct component type, so a test can ask for many types without writing a class
// for each.
template <int N>
class Filler : public Component {};

TEST(ComponentLookupTest, AnswersFollowAddsDestructionsAndBaseClasses) {
  Scene scene;
  GameObject* go = scene.CreateObject("Object");
  // Asking before anything is added leaves misses that could be remembered; the adds below must
  // replace them.
  EXPECT_EQ(go->GetComponent<Base>(), nullptr);
  EXPECT_EQ(go->GetComponent<Marked>(), nullptr);
  Other* other = go->AddComponent<Other>();
  EXPECT_EQ(go->GetComponent<Other>(), other);
  EXPECT_EQ(go->GetComponent<Base>(), nullptr) << "a remembered miss is forgotten by an add";
  Left* left = go->AddComponent<Left>();
  MarkedRight* right = go->AddComponent<MarkedRight>();
  EXPECT_EQ(go->GetComponent<Base>(), left) << "the first match";
  EXPECT_EQ(go->GetComponent<Right>(), right);
  // Marked is a second base, so its address inside the object can differ from that of right; the
  // cast gives the expected one.
  EXPECT_EQ(go->GetComponent<Marked>(), static_cast<Marked*>(right));

  scene.Destroy(left);
  EXPECT_EQ(go->GetComponent<Base>(), right) << "a component queued for destruction is gone";
  // The tick carries out the queued destruction, so the same question is asked before and after
  // the component is really removed.
  scene.Tick(1.0f / 60.0f);
  EXPECT_EQ(go->GetComponent<Base>(), right);
  EXPECT_EQ(go->GetComponent<Left>(), nullptr);
  scene.Destroy(right);
  // No tick runs after Destroy here: queueing alone must drop the answer just given for Marked.
  EXPECT_EQ(go->GetComponent<Marked>(), nullptr);
  EXPECT_EQ(go->GetComponent<Other>(), other);
}

TEST(ComponentLookupTest, AskingForMoreTypesThanAreRememberedStillAnswersRight) {
  Scene scene;
  GameObject* go = scene.CreateObject("Object");
  auto* f0 = go->AddComponent<Filler<0>>();
  auto* f1 = go->AddComponent<Filler<1>>();
  auto* f2 = go->AddComponent<Filler<2>>();
  auto* f3 = go->AddComponent<Filler<3>>();
  auto* f4 = go->AddComponent<Filler<4>>();
  auto* f5 = go->AddComponent<Filler<5>>();
  // Seven types are asked in turn, three times over, so the later rounds repeat questions whose
  // answers may have been pushed out by the others. Filler<6> is never added, which puts a miss
  // into the same rotation.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(go->GetComponent<Filler<0>>(), f0);
    EXPECT_EQ(go->GetComponent<Filler<1>>(), f1);
    EXPECT_EQ(go->GetComponent<Filler<2>>(), f2);
    EXPECT_EQ(go->GetComponent<Filler<3>>(), f3);
    EXPECT_EQ(go->GetComponent<Filler<4>>(), f4);
    EXPECT_EQ(go->GetComponent<Filler<5>>(), f5);
    EXPECT_EQ(go->GetComponent<Filler<6>>(), nullptr);
  }
  // Two objects never share answers.
  GameObject* second = scene.CreateObject("Second");
  EXPECT_EQ(second->GetComponent<Filler<0>>(), nullptr);
  EXPECT_EQ(go->GetComponent<Filler<0>>(), f0);
}

}  // namespace
