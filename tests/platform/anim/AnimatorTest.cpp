/*
 * Plays small JSON clips through controllers and checks the current state, the pose of one child
 * and the events that arrive. A test describes a controller with Controller, and Spawn puts it
 * into an in-memory library, instantiates a template that uses it and returns the Animator. Run or
 * Scene::Tick then advances it in fixed steps. The fixture's counter and hips pointers follow the
 * object spawned last, so results have to be read before the next Spawn. The final test skips the
 * scene's playback and checks how broken files are reported.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/Anim.h"
#include "platform/Engine.h"

using namespace scrap;
using nlohmann::json;

namespace {

// Counts the events its object's animator sends, by name.
class EventCounter : public Component, public AnimationEventReceiver {
 public:
  // Kept in order of arrival with repeats, since the tests count how often a name comes up.
  std::vector<std::string> heard;
  std::vector<float> times;  // the state's normalized time at each event
  void OnAnimationEvent(std::string_view function) override {
    heard.emplace_back(function);
    if (auto* a = gameObject()->GetComponent<Animator>()) times.push_back(a->NormalizedTime());
  }
  // Each comparison adds 1 or 0, so Step, Ouch, Step gives 2 for "Step" and an unknown name gives
  // 0.
  int Count(std::string_view f) const {
    int n = 0;
    for (const auto& h : heard) n += h == f;
    return n;
  }
};
// Makes the type known by name, which lets the template in Spawn create it from the text
// "EventCounter".
SCRAP_REGISTER_COMPONENT(EventCounter);

// Builds the content of a clip file. Length and event times are in seconds, and a clip without
// events gets an empty array.
json Clip(float length, bool loop, json curves, json events = json::array()) {
  return {{"length", length}, {"loop", loop}, {"curves", curves}, {"events", events}};
}
// A key is time, x, y, z. The single key at time 0 holds for the whole clip, so the height of Hips
// tells which clip is playing: 0 for idle, 1 for walk, -1 for hit.
json HipsHeight(float y) {
  return json::array({{{"path", "Hips"}, {"property", "position"}, {"keys", {{0, 0, y, 0}}}}});
}

class AnimatorTest : public ::testing::Test {
 protected:
  // The content folder does not exist on purpose: clips and controllers can only come from
  // AddData. Echoing the log is off while a test runs and is switched on again in the destructor.
  AnimatorTest() : library("/nonexistent-content") { Log::SetEchoToStderr(false); }
  ~AnimatorTest() override { Log::SetEchoToStderr(true); }

  // The clips every controller below may name.
  void AddClips() {
    // Tests that need another version of a clip call this first and then add their own under the
    // same path. Without the guard, Spawn would put the standard clip back over it.
    if (clipsAdded) return;
    clipsAdded = true;
    library.AddData("anim/idle.json", Clip(1, true, HipsHeight(0)));
    library.AddData("anim/walk.json", Clip(1, true, HipsHeight(1),
                                           json::array({{{"time", 0.5}, {"function", "Step"}}})));
    library.AddData("anim/hit.json", Clip(0.5, false, HipsHeight(-1)));
  }
  // Controllers are shared by path while in use: each case gets a path of its own.
  Animator* Spawn(const json& controller) {
    AddClips();
    // The controller and the template share one number, since serial is raised only when the
    // template's name is built. The first Spawn makes anim/zombie0.json and templates/z0.json.
    std::string path = "anim/zombie" + std::to_string(serial) + ".json";
    library.AddData(path, controller);
    const Template& t = library.AddTemplate(
        "templates/z" + std::to_string(serial++) + ".json",
        {{"name", "Zombie"},
         {"components",
          json::array({{{"type", "Animator"}, {"controller", path}}, {{"type", "EventCounter"}}})},
         {"children", json::array({{{"name", "Hips"}}})}});
    GameObject* go = t.Instantiate(scene);
    // Both pointers now refer to the new object. The previous one stays in the scene, but the
    // fixture no longer reaches it.
    counter = go->GetComponent<EventCounter>();
    hips = go->transform()->Find("Hips");
    return go->GetComponent<Animator>();
  }
  // Takes whole steps, rounding the time up: 2.05 s in steps of 0.1 makes 21 ticks, or 2.1 s. The
  // small margin keeps rounding in the running sum from adding a tick, so 0.4 s in steps of 0.1 is
  // exactly four.
  void Run(float seconds, float dt) {
    for (float t = 0; t < seconds - 1e-4f; t += dt) scene.Tick(dt);
  }

  // Declared before the scene and therefore destroyed after it, so the content outlives the
  // objects made from it.
  ContentLibrary library;
  Scene scene;
  // Null until Spawn has run. The object belongs to the scene, not to the fixture.
  EventCounter* counter = nullptr;
  Transform* hips = nullptr;
  int serial = 0;
  bool clipsAdded = false;
};

// Offers one parameter of each type and three states whose order matters, because tests reach Walk
// as index 1. The name Hit is used both for a trigger and for a state; the two are looked up
// separately.
json Controller(json transitions, std::string defaultState = "Idle") {
  return {{"parameters", json::array({{{"name", "Speed"}, {"type", "float"}},
                                      {{"name", "Attack"}, {"type", "bool"}},
                                      {{"name", "Hit"}, {"type", "trigger"}},
                                      {{"name", "Kind"}, {"type", "int"}}})},
          {"defaultState", defaultState},
          {"states", json::array({{{"name", "Idle"}, {"clip", "anim/idle.json"}},
                                  {{"name", "Walk"}, {"clip", "anim/walk.json"}},
                                  {{"name", "Hit"}, {"clip", "anim/hit.json"}}})},
          {"transitions", transitions}};
}

TEST_F(AnimatorTest, AnEventFiresOncePerPassOfItsFrameWhateverTheFrameLength) {
  struct Case {
    float eventTime;
    float dt;
    float seconds;
    float speed;
    int expected;
  };
  // Frames that end exactly on the event, step over it, or cover several loops' worth of
  // marks; the mark at 0 counts at the start of every pass, the first one included.
  for (const Case& c :
       {Case{0.5f, 0.1f, 3.05f, 1, 3}, Case{0.5f, 0.25f, 3.0f, 1, 3}, Case{0.5f, 0.3f, 2.1f, 1, 2},
        Case{0.0f, 0.1f, 2.05f, 1, 3}, Case{1.0f, 0.1f, 2.05f, 1, 2}, Case{0.5f, 0.1f, 2.05f, 2, 4},
        Case{0.5f, 0.1f, 3.0f, 0, 0}}) {
    SCOPED_TRACE(testing::Message()
                 << "event at " << c.eventTime << " dt " << c.dt << " speed " << c.speed);
    // Reads serial before Spawn raises it, so every case gets its own clip path, matching the
    // number of its controller.
    std::string clip = "anim/step" + std::to_string(serial) + ".json";
    library.AddData(clip, Clip(1, true, HipsHeight(1),
                               json::array({{{"time", c.eventTime}, {"function", "Step"}}})));
    json controller = Controller(json::array(), "Walk");
    controller["states"][1]["clip"] = clip;
    Animator* a = Spawn(controller);
    a->speed = c.speed;
    // With 2.05 s in steps of 0.1 at speed 2, the clip covers 4.2 passes and meets its 0.5 mark at
    // 0.5, 1.5, 2.5 and 3.5, which makes the expected four.
    Run(c.seconds, c.dt);
    EXPECT_EQ(counter->Count("Step"), c.expected);
    // The scene is shared by all the cases, so the finished object is switched off before the next
    // one is ticked.
    a->gameObject()->SetActive(false);
  }
}

TEST_F(AnimatorTest, AClipPlayedOnceSendsItsEventsOnceAndHoldsItsLastPose) {
  // Has to come before the replacement of hit.json below, or Spawn would register the standard
  // clip over it.
  AddClips();
  library.AddData("anim/hit.json", Clip(0.5, false,
                                        json::array({{{"path", "Hips"},
                                                      {"property", "position"},
                                                      {"keys", {{0, 0, 0, 0}, {0.5, 0, 2, 0}}}}}),
                                        json::array({{{"time", 0.25}, {"function", "Ouch"}}})));
  Animator* a = Spawn(Controller(json::array(), "Hit"));
  // Two seconds are four lengths of the 0.5 s clip, time enough for a wrongly looping clip to send
  // its event again.
  Run(2, 0.1f);
  EXPECT_EQ(counter->Count("Ouch"), 1);
  EXPECT_NEAR(hips->LocalPosition().y, 2, 1e-5);
  // The normalized time is near 4 here; the bound lies slightly lower to allow for rounding in the
  // summed steps.
  EXPECT_GT(a->NormalizedTime(), 3.9f);  // grows past 1
}

TEST_F(AnimatorTest, AnExitTimeFiresWhenTheSourcePassesItAndBelowOnePassComesRoundEachLoop) {
  // Hit (0.5 s, once) goes back to Idle at its end; Walk leaves for Idle at 0.5 of a pass only
  // while Attack is set.
  Animator* a =
      Spawn(Controller(json::array({{{"from", "Hit"},
                                     {"to", "Idle"},
                                     {"hasExitTime", true},
                                     {"exitTime", 1},
                                     {"duration", 0}},
                                    {{"from", "Walk"},
                                     {"to", "Idle"},
                                     {"hasExitTime", true},
                                     {"exitTime", 0.5},
                                     {"duration", 0},
                                     {"conditions", {{{"parameter", "Attack"}, {"mode", "if"}}}}}}),
                       "Hit"));
  // After 0.4 s the 0.5 s clip stands at 0.8 of its pass, short of the exit time. One more step
  // brings it to 1.
  Run(0.4f, 0.1f);
  EXPECT_EQ(a->CurrentStateName(), "Hit");
  Run(0.1f, 0.1f);
  EXPECT_EQ(a->CurrentStateName(), "Idle");

  // Starts Walk from its beginning. Its clip lasts 1 s, so seconds and passes are the same number
  // from here on.
  a->Play("Walk");
  // An exit time is a moment, not a threshold that stays open: the mark at 0.5 goes by while the
  // condition is false, and that chance is lost.
  Run(0.7f, 0.1f);  // past the mark without Attack
  a->SetBool("Attack", true);
  Run(0.7f, 0.1f);  // 1.4: the mark of the second pass is still ahead
  EXPECT_EQ(a->CurrentStateName(), "Walk");
  // Reaches 1.5, the mark of the second pass, now with Attack set.
  Run(0.1f, 0.1f);
  EXPECT_EQ(a->CurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, ACrossFadeBlendsThePosesByItsElapsedShareOfTheDuration) {
  Animator* a = Spawn(Controller(json::array(
      {{{"from", "Idle"},
        {"to", "Walk"},
        {"duration", 0.4},
        {"conditions", {{{"parameter", "Speed"}, {"mode", "greater"}, {"threshold", 0.1}}}}}})));
  // Speed is still 0 and not above the threshold of 0.1, so Idle simply runs on.
  Run(0.3f, 0.1f);
  a->SetFloat("Speed", 1);
  scene.Tick(0.1f);  // the transition starts
  ASSERT_TRUE(a->IsInTransition());
  EXPECT_EQ(a->NextStateName(), "Walk");
  std::vector<float> heights;
  // Each step is a quarter of the 0.4 s fade. Idle holds Hips at 0 and Walk at 1, so the height
  // read here is the weight of Walk itself.
  for (int i = 0; i < 4; ++i) {
    scene.Tick(0.1f);
    heights.push_back(hips->LocalPosition().y);
  }
  EXPECT_NEAR(heights[0], 0.25f, 1e-4);
  EXPECT_NEAR(heights[1], 0.5f, 1e-4);
  EXPECT_NEAR(heights[2], 0.75f, 1e-4);
  EXPECT_NEAR(heights[3], 1.0f, 1e-4);
  // The step that reaches full weight also ends the transition; no further tick is needed.
  EXPECT_FALSE(a->IsInTransition());
  EXPECT_EQ(a->CurrentStateName(), "Walk");
  EXPECT_NEAR(a->NormalizedTime(), 0.4f, 1e-4);  // the new state ran during the fade
}

TEST_F(AnimatorTest, ATriggerIsSpentByTheTransitionItFiresAndWaitsUntilOneDoes) {
  // The transition from Any also applies while Hit is already playing. That is what lets a second
  // trigger restart the state, and what would restart it every frame if the trigger were not
  // spent.
  Animator* a = Spawn(Controller(json::array(
      {{{"from", "Any"},
        {"to", "Hit"},
        {"duration", 0},
        {"conditions", {{{"parameter", "Hit"}, {"mode", "if"}}}}},
       {{"from", "Hit"}, {"to", "Idle"}, {"hasExitTime", true}, {"exitTime", 1}, {"duration", 0}},
       {{"from", "Idle"},
        {"to", "Walk"},
        {"duration", 0},
        {"conditions", {{{"parameter", "Kind"}, {"mode", "equals"}, {"threshold", 2}}}}}})));
  a->SetTrigger("Hit");
  scene.Tick(0.1f);
  EXPECT_EQ(a->CurrentStateName(), "Hit");
  // GetBool reads a trigger as well: it is true while waiting and false once a transition has used
  // it.
  EXPECT_FALSE(a->GetBool("Hit"));
  // Two more steps are 0.2 s of the 0.5 s clip, hence 0.4 below. A restart would have set the time
  // back to 0.
  Run(0.2f, 0.1f);
  EXPECT_EQ(a->CurrentStateName(), "Hit");  // not restarted: the trigger is spent
  EXPECT_NEAR(a->NormalizedTime(), 0.4f, 1e-4);
  a->SetTrigger(a->ParameterId("Hit"));  // a new hit restarts the state, by index as by name
  scene.Tick(0.1f);
  EXPECT_NEAR(a->NormalizedTime(), 0.0f, 1e-4);
  // Longer than the whole clip, so the exit time at 1 is passed and the state returns to Idle.
  Run(0.6f, 0.1f);
  EXPECT_EQ(a->CurrentStateName(), "Idle");
  // The condition asks for equality with 2, so a set but different value must not fire it.
  a->SetInteger("Kind", 1);
  scene.Tick(0.1f);
  EXPECT_EQ(a->CurrentStateName(), "Idle");
  a->SetInteger("Kind", 2);
  scene.Tick(0.1f);
  EXPECT_EQ(a->CurrentStateName(), "Walk");
  const int kind = a->ParameterId("Kind");
  // Setters convert to the parameter's own type instead of refusing: 3.0 is stored as the integer
  // 3, and false as 0.
  a->SetFloat(kind, 3.0f);
  EXPECT_EQ(a->GetInteger("Kind"), 3);
  a->SetBool(kind, false);
  EXPECT_EQ(a->GetInteger("Kind"), 0);
}

TEST_F(AnimatorTest, EnablingAgainStartsOverAndUnknownNamesAreIgnoredWithOneLine) {
  Animator* a = Spawn(
      Controller(json::array({{{"from", "Idle"},
                               {"to", "Walk"},
                               {"duration", 0},
                               {"conditions", {{{"parameter", "Attack"}, {"mode", "if"}}}}}})));
  a->SetBool("Attack", true);
  scene.Tick(0.1f);
  ASSERT_EQ(a->CurrentStateName(), "Walk");
  // Switching the object off and on resets both the state and the parameters. If Attack kept its
  // value, the next tick would lead straight back to Walk.
  a->gameObject()->SetActive(false);
  a->gameObject()->SetActive(true);
  EXPECT_EQ(a->CurrentStateName(), "Idle");
  EXPECT_FALSE(a->GetBool("Attack"));
  LogCapture log;
  // The name is misspelled on purpose. The repeated set, the read and the lookup that follow all
  // use it, yet only one log line may mention it.
  a->SetBool("Atack", true);
  a->SetBool("Atack", true);
  EXPECT_FLOAT_EQ(a->GetFloat("Atack"), 0);
  ASSERT_EQ(a->ParameterId("Atack"), -1);
  a->SetBool(-1, true);  // an unknown name's index sets nothing
  a->SetTrigger(-1);
  EXPECT_FALSE(a->GetBool("Attack"));
  // Finds the first mention and searches again from just behind it. This also requires that the
  // one line names the parameter only once.
  size_t first = log.Text().find("Atack");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(log.Text().find("Atack", first + 1), std::string::npos);
}

TEST_F(AnimatorTest, RotationsAreEulerDegreesBlendedAsQuaternions) {
  AddClips();
  // Replaces the walk clip after AddClips has marked the set as added, so Spawn uses this version.
  library.AddData("anim/walk.json", Clip(1, true,
                                         json::array({{{"path", "Hips"},
                                                       {"property", "rotation"},
                                                       {"keys", {{0, 0, 0, 10}, {1, 0, 0, -10}}}},
                                                      {{"path", "Hips"},
                                                       {"property", "scale"},
                                                       {"keys", {{0, 1, 1, 1}, {1, 3, 3, 3}}}}})));
  Spawn(Controller(json::array(), "Walk"));
  // A single tick to a quarter of the clip. From 10 to -10 degrees that is 5, since a turn about
  // one axis gives the same angle when blended as a quaternion; the scale from 1 to 3 gives 1.5.
  Run(0.25f, 0.25f);
  EXPECT_NEAR(hips->LocalEulerAngles().z, 5, 1e-3);
  EXPECT_NEAR(hips->LocalScale().x, 1.5f, 1e-5);
}

TEST_F(AnimatorTest, BadControllersAndClipsNameTheFileAndTheField) {
  // A case holds both files, of which one is broken, and the two texts that the error message has
  // to contain.
  struct Case {
    const char* what;
    json controller;
    json walk;  // the walk clip's file
    // The file at fault and the position inside it, written like a JSON pointer with indices
    // counted from 0.
    std::string file, where;
  };
  json good = Controller(json::array());
  // Edits a copy of the valid controller, so every case has exactly one mistake and the reported
  // position cannot come from another.
  auto with = [&](auto edit) {
    json c = good;
    edit(c);
    return c;
  };
  json walk = Clip(1, true, HipsHeight(1));
  // Does the same for the walk clip.
  auto clip = [&](auto edit) {
    json c = walk;
    edit(c);
    return c;
  };
  std::vector<Case> cases = {
      {"unknown parameter in a condition", with([](json& c) {
         c["transitions"] = {{{"from", "Idle"},
                              {"to", "Walk"},
                              {"conditions", {{{"parameter", "Sped"}, {"mode", "greater"}}}}}};
       }),
       walk, "anim/zombie.json", "/transitions/0/conditions/0/parameter"},
      {"mode that does not fit the type", with([](json& c) {
         // Speed is a float, while the mode "if" asks whether something is set, as the bool and
         // trigger conditions above do.
         c["transitions"] = {{{"from", "Idle"},
                              {"to", "Walk"},
                              {"conditions", {{{"parameter", "Speed"}, {"mode", "if"}}}}}};
       }),
       walk, "anim/zombie.json", "/transitions/0/conditions/0/mode"},
      {"transition to no state", with([](json& c) {
         c["transitions"] = {{{"from", "Idle"}, {"to", "Run"}, {"hasExitTime", true}}};
       }),
       walk, "anim/zombie.json", "/transitions/0/to"},
      {"transition that would fire every frame", with([](json& c) {
         // With neither an exit time nor a condition, nothing would ever hold this transition
         // back.
         c["transitions"] = {{{"from", "Idle"}, {"to", "Walk"}}};
       }),
       walk, "anim/zombie.json", "/transitions/0"},
      {"missing default state", with([](json& c) { c["defaultState"] = "Sleep"; }), walk,
       "anim/zombie.json", "/defaultState"},
      {"unknown parameter type", with([](json& c) { c["parameters"][0]["type"] = "double"; }), walk,
       "anim/zombie.json", "/parameters/0/type"},
      {"missing clip file", with([](json& c) { c["states"][1]["clip"] = "anim/none.json"; }), walk,
       "anim/zombie.json", "/states/1/clip"},
      {"key of three numbers", good, clip([](json& c) {
         // A key needs four numbers, the time and three values.
         c["curves"][0]["keys"] = {{0, 1, 2}};
       }),
       "anim/walk.json", "/curves/0/keys/0"},
      {"key after the clip's end", good, clip([](json& c) {
         // The key is set at 2 s in a clip that lasts 1 s.
         c["curves"][0]["keys"] = {{2, 1, 2, 3}};
       }),
       "anim/walk.json", "/curves/0/keys/0"},
      {"unknown property", good, clip([](json& c) { c["curves"][0]["property"] = "colour"; }),
       "anim/walk.json", "/curves/0/property"},
      {"zero length", good, clip([](json& c) { c["length"] = 0; }), "anim/walk.json", "/length"},
      {"event without a function", good, clip([](json& c) {
         // The function is missing and has no position of its own, so the report points at the
         // event that lacks it.
         c["events"] = {{{"time", 0.5}}};
       }),
       "anim/walk.json", "/events/0"},
      {"unknown clip field", good, clip([](json& c) { c["speed"] = 2; }), "anim/walk.json",
       "/speed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new library for each case keeps a file loaded in an earlier one from being found again.
    ContentLibrary lib("/nonexistent-content");
    lib.AddData("anim/idle.json", Clip(1, true, HipsHeight(0)));
    lib.AddData("anim/hit.json", Clip(0.5, false, HipsHeight(-1)));
    lib.AddData("anim/walk.json", c.walk);
    lib.AddData("anim/zombie.json", c.controller);
    try {
      AnimatorController::Load("anim/zombie.json");
      // Reached only if loading did not throw. Without this line an accepted bad file would pass
      // unnoticed.
      ADD_FAILURE() << "accepted";
    } catch (const ContentError& e) {
      std::string text = e.what();
      // The error belongs to the controller that was asked for, even when the fault is in the
      // clip. The clip's own name then appears in the message text, which is why that is searched
      // separately.
      EXPECT_EQ(e.File(), "anim/zombie.json");
      EXPECT_NE(text.find(c.file), std::string::npos) << text;
      EXPECT_NE(text.find(c.where), std::string::npos) << text;
    }
  }
  // A template naming a bad controller fails where it names it.
  ContentLibrary lib("/nonexistent-content");
  lib.AddData("anim/zombie.json", with([](json& c) { c["defaultState"] = "Sleep"; }));
  // Adding and validating are both inside the macro, so the check holds whichever of them throws.
  EXPECT_THROW(lib.AddTemplate("templates/z.json",
                               {{"name", "Z"},
                                {"components",
                                 {{{"type", "Animator"}, {"controller", "anim/zombie.json"}}}}})
                   .Validate(scene),
               ContentError);
}

}  // namespace
