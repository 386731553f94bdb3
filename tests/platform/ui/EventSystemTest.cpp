/*
 * Tests how pointer input turns into down, up, click and drag callbacks on UI objects. Tests build
 * a canvas, queue input with Pointer and let Frame process it; small components write each
 * callback they receive to a shared log, which is compared with the expected order. The later
 * tests create the same input through UiTestDriver, which spreads a gesture over several frames.
 * Positions are screen points with the canvas centre at (540, 960), and an object's offset counts
 * from there.
 */
#include <string>
#include <vector>

#include "UiFixture.h"

namespace scrap::test {

namespace {
// Shared by all recording components, so the order of events across different objects is kept in
// one list.
std::vector<std::string> g_log;

/// Logs every pointer callback as "Object:Event".
class PointerRecorder : public Component {
 public:
  void OnPointerDown(const PointerEventData&) override { Log("Down"); }
  void OnPointerUp(const PointerEventData&) override { Log("Up"); }
  void OnPointerClick(const PointerEventData&) override { Log("Click"); }
  void OnBeginDrag(const PointerEventData&) override { Log("BeginDrag"); }
  void OnDrag(const PointerEventData& d) override {
    Log("Drag");
    // Copied, since the test reads it after the callback has returned.
    lastDrag = d;
  }
  void OnEndDrag(const PointerEventData&) override { Log("EndDrag"); }
  PointerEventData lastDrag;

 private:
  void Log(const char* what) { g_log.push_back(gameObject()->Name() + ":" + what); }
};

/// Only takes clicks; presses bubble past it.
class ClickOnly : public Component {
 public:
  void OnPointerClick(const PointerEventData&) override {
    g_log.push_back(gameObject()->Name() + ":Click");
  }
};

/// Turns a drag into a drag of another object, as an inventory entry turns into a module.
class HandOver : public Component {
 public:
  void OnBeginDrag(const PointerEventData& d) override {
    g_log.push_back(gameObject()->Name() + ":BeginDrag");
    // Both roles have to move. The press decides who gets the release, and the drag decides who
    // gets the Drag and EndDrag events. next must be set before a drag begins.
    EventSystem::Current()->SetPointerPress(d.pointerId, next);
    EventSystem::Current()->SetPointerDrag(d.pointerId, next);
  }
  GameObject* next = nullptr;
};
}  // namespace

class EventSystemTest : public UiFixture {
 protected:
  // The log outlives a test, and a test may end with entries it never read, so each one starts by
  // emptying it.
  EventSystemTest() { g_log.clear(); }
  // Hands over the entries and leaves the log empty, so every expectation covers only the events
  // since the previous call.
  std::vector<std::string> Log() { return std::exchange(g_log, {}); }
  using Events_ = std::vector<std::string>;
};

TEST_F(EventSystemTest, TapClicksTheTopmostObject) {
  GameObject* canvas = MakeCanvas("Canvas");
  // Both images are centred, and the later one lies on top. A tap in the middle hits Front; one
  // 150 to the side is past Front's half width of 50 but within Back's 200.
  MakeImage("Back", canvas, 400)->gameObject()->AddComponent<PointerRecorder>();
  MakeImage("Front", canvas, 100)->gameObject()->AddComponent<PointerRecorder>();
  Pointer(PointerPhase::Down, {540, 960});
  Frame();
  EXPECT_EQ(Log(), (Events_{"Front:Down"}));
  Pointer(PointerPhase::Move, {545, 963});  // a wobble under the drag threshold
  Pointer(PointerPhase::Up, {545, 963});
  Frame();
  EXPECT_EQ(Log(), (Events_{"Front:Up", "Front:Click"}));
  // Down and up in one frame are still a click.
  Pointer(PointerPhase::Down, {540 + 150, 960});
  Pointer(PointerPhase::Up, {540 + 150, 960});
  Frame();
  EXPECT_EQ(Log(), (Events_{"Back:Down", "Back:Up", "Back:Click"}));
}

TEST_F(EventSystemTest, ReleasingElsewhereIsNoClick) {
  GameObject* canvas = MakeCanvas("Canvas");
  MakeImage("Button", canvas, 100)->gameObject()->AddComponent<ClickOnly>();
  MakeImage("Other", canvas, 100, {300, 0})->gameObject()->AddComponent<ClickOnly>();
  Pointer(PointerPhase::Down, {540, 960});
  Frame();
  Pointer(PointerPhase::Up, {840, 960});  // jumped: no move event in between
  Frame();
  // The press was on Button and the release on Other; a click needs both on the same object, so
  // neither gets one.
  EXPECT_TRUE(Log().empty());
}

TEST_F(EventSystemTest, DragGoesToThePressedObjectWhereverThePointerGoes) {
  GameObject* canvas = MakeCanvas("Canvas");
  Image* module = MakeImage("Module", canvas, 100);
  auto* rec = module->gameObject()->AddComponent<PointerRecorder>();
  MakeImage("Slot", canvas, 100, {400, 0})->gameObject()->AddComponent<PointerRecorder>();
  Pointer(PointerPhase::Down, {540, 960});
  Frame();
  Pointer(PointerPhase::Move, {560, 960});
  Frame();
  // A move of 20 passes the drag threshold, and that single event yields both BeginDrag and the
  // first Drag.
  EXPECT_EQ(Log(), (Events_{"Module:Down", "Module:BeginDrag", "Module:Drag"}));
  ExpectNear2(rec->lastDrag.pressPosition, {540, 960});
  ExpectNear2(rec->lastDrag.delta, {20, 0});
  Pointer(PointerPhase::Move, {940, 960});  // over the slot
  Pointer(PointerPhase::Move, {940, 960});  // no movement: no step
  Frame();
  EXPECT_EQ(Log(), (Events_{"Module:Drag"}));
  EXPECT_TRUE(Events().IsDragging(0));
  // Slot is what lies under the pointer now, although the drag events keep going to Module.
  EXPECT_EQ(Events().RaycastObject({940, 960})->Name(), "Slot");
  Pointer(PointerPhase::Up, {950, 960});
  Frame();
  // The release is 10 further than the last move, so it first produces a Drag for that step. No
  // Click follows a drag.
  EXPECT_EQ(Log(), (Events_{"Module:Drag", "Module:Up", "Module:EndDrag"}));
  EXPECT_FALSE(Events().IsDragging(0));
}

TEST_F(EventSystemTest, EventsBubbleToTheNearestHandlingAncestor) {
  GameObject* canvas = MakeCanvas("Canvas");
  Image* buttonImage = MakeImage("Start", canvas, 300);
  auto* button = buttonImage->gameObject()->AddComponent<Button>();
  int clicks = 0;
  button->AddListener([&] { ++clicks; });
  GameObject* label =
      MakeRect("Label", buttonImage->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
  label->AddComponent<TextLabel>()->SetText("START");
  // A press on the icon inside the label (topmost) bubbles past them to the button.
  GameObject* icon = MakeRect("Icon", label, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 50});
  icon->AddComponent<Image>();
  // Shows that the press really lands on the icon, so the click counted below must have travelled
  // up to the button.
  EXPECT_EQ(Events().RaycastObject({540, 960}), icon);
  Pointer(PointerPhase::Down, {540, 960});
  Pointer(PointerPhase::Up, {540, 960});
  Frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(Events().PointerPress(0), nullptr);

  // Not interactable through a canvas group above: the button swallows the click.
  canvas->AddComponent<CanvasGroup>()->interactable = false;
  Pointer(PointerPhase::Down, {540, 960});
  Pointer(PointerPhase::Up, {540, 960});
  Frame();
  EXPECT_EQ(clicks, 1);
  canvas->GetComponent<CanvasGroup>()->interactable = true;
  // The group is switched back on first, so only the button's own flag can hold back this click.
  button->interactable = false;
  Pointer(PointerPhase::Down, {540, 960});
  Pointer(PointerPhase::Up, {540, 960});
  Frame();
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, ClickOnlyHandlerStillGetsTheClickOfAPressOnIt) {
  GameObject* canvas = MakeCanvas("Canvas");
  Image* card = MakeImage("Card", canvas, 200);
  card->gameObject()->AddComponent<ClickOnly>();
  Pointer(PointerPhase::Down, {540, 960});
  Pointer(PointerPhase::Up, {540, 960});
  Frame();
  // Nothing here handles Down, so the log shows only the click, but the press still had to be
  // remembered for the release to match it.
  EXPECT_EQ(Log(), (Events_{"Card:Click"}));
}

TEST_F(EventSystemTest, ADragCanBeHandedToANewObject) {
  GameObject* canvas = MakeCanvas("Canvas");
  Image* entry = MakeImage("Entry", canvas, 100);
  // Placed 500 away from the centre, so the pointer never passes over Module and its events can
  // only come from the handover.
  Image* module = MakeImage("Module", canvas, 100, {0, 500});
  module->gameObject()->AddComponent<PointerRecorder>();
  entry->gameObject()->AddComponent<HandOver>()->next = module->gameObject();
  Pointer(PointerPhase::Down, {540, 960});
  Pointer(PointerPhase::Move, {540, 1000});
  Frame();
  // The handover happens inside BeginDrag, so the Drag of that same move already goes to Module,
  // which gets no BeginDrag of its own.
  EXPECT_EQ(Log(), (Events_{"Entry:BeginDrag", "Module:Drag"}));
  EXPECT_EQ(Events().PointerDrag(0), module->gameObject());
  Pointer(PointerPhase::Move, {540, 1100});
  Pointer(PointerPhase::Up, {540, 1100});
  Frame();
  EXPECT_EQ(Log(), (Events_{"Module:Drag", "Module:Up", "Module:EndDrag"}));
}

TEST_F(EventSystemTest, FingersAreTrackedApart) {
  GameObject* canvas = MakeCanvas("Canvas");
  MakeImage("Fire", canvas, 100, {-300, 0})->gameObject()->AddComponent<PointerRecorder>();
  MakeImage("Shield", canvas, 100, {300, 0})->gameObject()->AddComponent<PointerRecorder>();
  Pointer(PointerPhase::Down, {240, 960}, 0);
  Pointer(PointerPhase::Down, {840, 960}, 1);
  Frame();
  // The second finger lifts first. Each release has to find the press with its own pointer id, or
  // Fire would get Shield's events.
  Pointer(PointerPhase::Up, {840, 960}, 1);
  Frame();
  Pointer(PointerPhase::Up, {240, 960}, 0);
  Frame();
  EXPECT_EQ(Log(), (Events_{"Fire:Down", "Shield:Down", "Shield:Up", "Shield:Click", "Fire:Up",
                            "Fire:Click"}));
}

TEST_F(EventSystemTest, DestroyedPressTargetIsSkipped) {
  GameObject* canvas = MakeCanvas("Canvas");
  Image* img = MakeImage("Gone", canvas, 100);
  img->gameObject()->AddComponent<PointerRecorder>();
  Pointer(PointerPhase::Down, {540, 960});
  Frame();
  scene.Destroy(img->gameObject());
  Frame();
  // A move of 60 would start a drag on a living target. Here the press still refers to a destroyed
  // object, so neither the drag nor the release may reach it.
  Pointer(PointerPhase::Move, {600, 960});
  Pointer(PointerPhase::Up, {600, 960});
  Frame();
  EXPECT_EQ(Log(), (Events_{"Gone:Down"}));
}

TEST_F(EventSystemTest, DriverTapsAndDragsThroughTheRealEventSystem) {
  GameObject* canvas = MakeCanvas("Canvas");
  Image* from = MakeImage("From", canvas, 100, {-300, -300});
  from->gameObject()->AddComponent<PointerRecorder>();
  Image* to = MakeImage("To", canvas, 100, {300, 300});
  auto& driver = UiTestDriver::Get(scene);
  driver.Tap(from->gameObject());
  int frames = 0;
  // The limit of 100 frames ends the test with a failure instead of a hang if the driver never
  // becomes idle.
  while (!driver.Idle() && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 2);  // press on one frame, release on the next
  EXPECT_EQ(Log(), (Events_{"From:Down", "From:Up", "From:Click"}));

  driver.Drag(from->gameObject(), to->gameObject(), 4);
  for (frames = 0; !driver.Idle() && frames < 100; ++frames) Frame();
  // One frame for the press, four for the moves and one for the release. The first move gives
  // BeginDrag as well as Drag, and the release adds no further Drag.
  EXPECT_EQ(frames, 6);
  EXPECT_EQ(Log(), (Events_{"From:Down", "From:BeginDrag", "From:Drag", "From:Drag", "From:Drag",
                            "From:Drag", "From:Up", "From:EndDrag"}));
  ExpectNear2(UiTestDriver::ScreenCenter(to->gameObject()), {840, 1260});

  // By path, as the script runner names objects.
  EXPECT_FALSE(driver.TapPath("Canvas/Nothing"));
  // A path that finds nothing must leave no steps queued, or they would mix with the next tap.
  EXPECT_TRUE(driver.Idle());
  ASSERT_TRUE(driver.TapPath("Canvas/From"));
  for (frames = 0; !driver.Idle() && frames < 100; ++frames) Frame();
  EXPECT_EQ(Log(), (Events_{"From:Down", "From:Up", "From:Click"}));
  // Only acceptance is checked here; no frames follow, so this drag is not played.
  EXPECT_TRUE(driver.DragPath("Canvas/From", "Canvas/To"));
}

// The driver presses only where a finger can: an object whose centre is past the edge (an
// entry of a row that runs off the screen) is not pressed, and the call says so.
TEST_F(EventSystemTest, DriverRefusesPointsOffTheScreen) {
  GameObject* canvas = MakeCanvas("Canvas");
  Image* on = MakeImage("On", canvas, 100);
  on->gameObject()->AddComponent<PointerRecorder>();
  // It spans x from 1000 to 1200, so part of it is still on a screen 1080 wide; the centre alone
  // decides.
  Image* off = MakeImage("Off", canvas, 200, {560, 0});  // centre at x = 1100
  off->gameObject()->AddComponent<PointerRecorder>();
  auto& driver = UiTestDriver::Get(scene);
  EXPECT_FALSE(driver.Tap(off->gameObject()));
  EXPECT_FALSE(driver.Press(off->gameObject()));
  EXPECT_FALSE(driver.TapPath("Canvas/Off"));
  // Either end being off the screen refuses the whole drag, so no press is sent to On, although
  // that end would be valid.
  EXPECT_FALSE(driver.Drag(on->gameObject(), off->gameObject()));
  EXPECT_FALSE(driver.DragPath("Canvas/Off", "Canvas/On"));
  // The edge itself already counts as outside: with a height of 1920 the last row is 1919.
  EXPECT_FALSE(driver.TapAt({540, 1920}));
  EXPECT_FALSE(driver.PressAt({-1, 960}));
  EXPECT_FALSE(driver.DragBetween({540, 960}, {540, -10}));
  EXPECT_TRUE(driver.Idle()) << "nothing was queued";
  // These frames would play any step queued by mistake and make it show up in the log.
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_TRUE(Log().empty());
  // The refusals must not leave the driver stuck, so a valid tap still goes through; it needs two
  // of the four frames.
  EXPECT_TRUE(driver.Tap(on->gameObject()));
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(Log(), (Events_{"On:Down", "On:Up", "On:Click"}));
}

}  // namespace scrap::test
