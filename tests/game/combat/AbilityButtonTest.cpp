/*
 * Presses the play screen's ability buttons with a simulated pointer and compares what they show
 * with the state of the weapon or utility behind them. The fixture instantiates the game's UI
 * template and takes the ability manager from its canvas, and every button is then looked up
 * through that manager by ability type. Weapons reach their button during the frames stepped after
 * they are made, so capacity and cooldown are set before stepping and presses come after. A spent
 * load starts a cooldown that blocks the button and then refills the weapon, while a destroyed
 * part darkens it until a restart.
 */
#include <gtest/gtest.h>

#include "CombatFixture.h"
#include "game/car/CarPart.h"
#include "game/combat/AbilityButton.h"
#include "game/combat/AbilityManager.h"
#include "game/combat/UtilitySystem.h"
#include "game/core/EventManager.h"
#include "platform/UI.h"

using namespace scrap;
using namespace scrap::test;

namespace {

/// A utility that records what its button asks of it.
class RecordingUtility : public UtilitySystem {
 public:
  int activations = 0, stops = 0;
  void Activate(float overrideDuration) override {
    ++activations;
    lastOverride = overrideDuration;
  }
  void StopAbility() override { ++stops; }
  // Starts at -1 so that an override of 0 can be told apart from Activate never having been
  // called.
  float lastOverride = -1;
};

// The game's own play-screen canvas, with its ability canvas taking the pointer as during a
// drive.
class AbilityButtonTest : public CombatFixture {
 protected:
  AbilityButtonTest() {
    Screen::SetSize(1080, 1920);
    CanvasSystem::Install(scene);
    GameObject* ui = library.GetTemplate("templates/ui/GameUI.json").Instantiate(scene);
    GameObject* canvas = scene.Find("GameUI/AbilityCanvas");
    canvas->GetComponent<CanvasGroup>()->blocksRaycasts = true;
    canvas->GetComponent<CanvasGroup>()->alpha = 1;
    abilities = canvas->GetComponent<AbilityManager>();
    (void)ui;
    Step();
  }
  AbilityButton* Button(AbilityType type) { return abilities->ButtonFor(type); }
  /// A weapon with a car part on its object, set up and linked.
  WeaponSystem* Linked(WeaponType type, int capacity, float cooldown) {
    // Makes no link call of its own: the two frames at the end let the weapon reach its button.
    // Capacity and cooldown go in before them because the tests expect a full load on the button
    // as soon as this returns.
    WeaponSystem* w = MakeWeapon(type);
    w->ammoCapacity = capacity;
    w->cooldown = cooldown;
    w->gameObject()->AddComponent<CarPart>()->partType = PartType::Weapon;
    Step(2);
    return w;
  }
  void Press(AbilityType type) {
    // The pointer id is one above the type's value, so each button has its own pointer and
    // Release, which computes the same id, lifts the one that pressed it.
    UiTestDriver::Get(scene).Press(Button(type)->gameObject(), 1 + static_cast<int>(type));
    Step(2);
  }
  void Release(AbilityType type) {
    UiTestDriver::Get(scene).Release(1 + static_cast<int>(type));
    Step(2);
  }
  std::string Shown(AbilityType type) { return Button(type)->ammoText->Text(); }

  AbilityManager* abilities = nullptr;
};

TEST_F(AbilityButtonTest, OnlyLinkedKindsShowAndTheLastLinkedModuleDrivesTheButton) {
  for (AbilityButton* b : {Button(AbilityType::Turret), Button(AbilityType::Missile)})
    EXPECT_FALSE(b->gameObject()->ActiveSelf()) << "nothing linked: hidden";
  WeaponSystem* first = Linked(WeaponType::Blaster, 3, 1);
  // The different capacities tell the two blasters apart: a 5 on the button can only be the second
  // one's load.
  WeaponSystem* second = Linked(WeaponType::Blaster, 5, 1);
  AbilityButton* b = Button(AbilityType::Blaster);
  EXPECT_TRUE(b->gameObject()->ActiveSelf());
  EXPECT_EQ(b->weapon.Get(), second);
  EXPECT_EQ(Shown(AbilityType::Blaster), "5");
  abilities->UnlinkWeapon(*first);
  EXPECT_TRUE(b->gameObject()->ActiveSelf()) << "unlinking the earlier one leaves it";
  scene.Destroy(second->gameObject());
  Step();
  EXPECT_FALSE(b->gameObject()->ActiveSelf()) << "the weapon's end unlinks and hides it";
  EXPECT_FALSE(b->weapon);
}

TEST_F(AbilityButtonTest, ABlastersLastShotStartsTheCooldownWhichBlocksPressesAndRefills) {
  WeaponSystem* blaster = Linked(WeaponType::Blaster, 3, 2);
  AbilityButton* b = Button(AbilityType::Blaster);
  EXPECT_EQ(Shown(AbilityType::Blaster), "3");
  Press(AbilityType::Blaster);
  Release(AbilityType::Blaster);
  Press(AbilityType::Blaster);
  Release(AbilityType::Blaster);
  EXPECT_EQ(Shown(AbilityType::Blaster), "1");
  EXPECT_FALSE(b->Cooling());
  Press(AbilityType::Blaster);
  Release(AbilityType::Blaster);
  EXPECT_EQ(Flying(Bullet()).size(), 3u) << "the third press fires too";
  EXPECT_EQ(blaster->ammoLeft, 0);
  EXPECT_TRUE(b->Cooling());
  EXPECT_FALSE(b->Ready());
  EXPECT_FALSE(b->ammoTextPad->gameObject()->ActiveSelf());
  Press(AbilityType::Blaster);  // does not reach the button
  Release(AbilityType::Blaster);
  EXPECT_EQ(Flying(Bullet()).size(), 3u);
  EXPECT_EQ(blaster->ammoLeft, 0);
  // The frames stepped by Press and Release since the last shot add to this 0.9 s, which makes
  // about half of the 2 s cooldown. Even 0.9 s alone would leave a fill of 0.55, within the
  // tolerance.
  StepFor(0.9f);
  EXPECT_NEAR(b->fillImg->fillAmount, 0.5f, 0.06f) << "the fill falls over the cooldown";
  EXPECT_NEAR(b->uiEffect->effectFactor, 0.9f, 1e-4f);
  EXPECT_NEAR(b->transform()->LocalScale().x, b->baseScale.x * 0.9f, 1e-3f);
  StepFor(1.2f);
  EXPECT_FALSE(b->Cooling());
  EXPECT_TRUE(b->Ready());
  EXPECT_EQ(blaster->ammoLeft, 3);
  EXPECT_EQ(Shown(AbilityType::Blaster), "3");
  EXPECT_TRUE(b->ammoTextPad->gameObject()->ActiveSelf());
  // The button is ready before its greyed look is required to be gone; this half second gives the
  // effect time to return to 0.
  StepFor(0.5f);
  EXPECT_NEAR(b->uiEffect->effectFactor, 0.0f, 1e-4f);
}

// A button hidden while it cools down (its module taken off) loses its timed sequences with
// its object; the next weapon linked to it finds it ready, not stuck shrunk and blocked.
TEST_F(AbilityButtonTest, AButtonHiddenMidCooldownIsReadyForTheNextWeaponLinked) {
  // The 5 s cooldown is far longer than the time this test steps, so a button found ready later
  // was reset and did not simply finish cooling.
  WeaponSystem* first = Linked(WeaponType::Blaster, 1, 5);
  AbilityButton* b = Button(AbilityType::Blaster);
  Press(AbilityType::Blaster);
  Release(AbilityType::Blaster);
  StepFor(0.5f);
  ASSERT_TRUE(b->Cooling());
  scene.Destroy(first->gameObject());
  Step();
  ASSERT_FALSE(b->gameObject()->ActiveSelf());
  WeaponSystem* next = Linked(WeaponType::Blaster, 4, 5);
  EXPECT_TRUE(b->gameObject()->ActiveSelf());
  EXPECT_FALSE(b->Cooling());
  EXPECT_TRUE(b->Ready());
  EXPECT_NEAR(b->transform()->LocalScale().x, b->baseScale.x, 1e-4f);
  EXPECT_NEAR(b->uiEffect->effectFactor, 0.0f, 1e-4f);
  EXPECT_NEAR(b->fillImg->fillAmount, 0.0f, 1e-4f);
  EXPECT_EQ(next->ammoLeft, 4);
  EXPECT_EQ(Shown(AbilityType::Blaster), "4");
  Press(AbilityType::Blaster);
  Release(AbilityType::Blaster);
  EXPECT_EQ(next->ammoLeft, 3) << "the press reaches it";
}

TEST_F(AbilityButtonTest, AMissileButtonsCooldownEndReArmsEverySlot) {
  WeaponSystem* launcher = MakeWeapon(WeaponType::Missile);
  AddSlots(launcher);
  launcher->ammoCapacity = 3;
  launcher->cooldown = 1;
  Step(2);
  for (int i = 0; i < 3; ++i) {
    Press(AbilityType::Missile);
    Release(AbilityType::Missile);
  }
  EXPECT_EQ(Flying(Missile()).size(), 3u);
  // Seeing every slot empty first shows that the loaded slots after the cooldown were really
  // refilled.
  for (const MissileSlot& s : launcher->missileSlots) EXPECT_FALSE(s.missileLoaded);
  EXPECT_TRUE(Button(AbilityType::Missile)->Cooling());
  StepFor(1.1f);
  for (const MissileSlot& s : launcher->missileSlots) EXPECT_TRUE(s.missileLoaded);
  EXPECT_EQ(launcher->ammoLeft, 3);
}

TEST_F(AbilityButtonTest, ATurretsCountFollowsItsFireAndAnEmptyLoadStopsIt) {
  WeaponSystem* turret = MakeWeapon(WeaponType::Turret);
  turret->autoTargeting = true;
  // At 0.1 s a shot, five shots last about half a second: the turret is still firing at the first
  // check, 0.2 s in, and has run dry by the second, 0.6 s later.
  turret->refireInterval = 0.1f;
  turret->ammoCapacity = 5;
  turret->cooldown = 1;
  Step(2);
  AbilityButton* b = Button(AbilityType::Turret);
  // Pressed without the helper so that the button stays held while the load runs out; the release
  // further down must use the same pointer id, 1.
  UiTestDriver::Get(scene).Press(b->gameObject(), 1);
  Step(2);
  EXPECT_TRUE(turret->firingRoutine);
  StepFor(0.2f);
  EXPECT_EQ(Shown(AbilityType::Turret), std::to_string(turret->ammoLeft));
  EXPECT_LT(turret->ammoLeft, 5);
  StepFor(0.6f);  // still held
  EXPECT_EQ(turret->ammoLeft, 0);
  EXPECT_FALSE(turret->firingRoutine) << "the empty load stops the fire";
  EXPECT_TRUE(b->Cooling());
  EXPECT_EQ(Flying(Bullet()).size(), 5u);
  UiTestDriver::Get(scene).Release(1);
  StepFor(1.1f);
  EXPECT_EQ(turret->ammoLeft, 5);
  Press(AbilityType::Turret);
  // This short burst uses only part of the five shots, so the fire that ends here is ended by the
  // release and not by an empty load.
  StepFor(0.15f);
  Release(AbilityType::Turret);
  const size_t shots = Flying(Bullet()).size();
  StepFor(0.5f);
  EXPECT_EQ(Flying(Bullet()).size(), shots) << "the release stops it";
}

TEST_F(AbilityButtonTest, AGunPressTakesAShotFromTheLoadAndTheShellLeavesAtTheRelease) {
  WeaponSystem* gun = Linked(WeaponType::Gun, 4, 1);
  Press(AbilityType::Gun);
  EXPECT_EQ(gun->ammoLeft, 3);
  EXPECT_TRUE(gun->adjustingAngle);
  // The shot is already off the count, 4 down to 3, while nothing flies: between press and release
  // the gun is only being aimed.
  EXPECT_TRUE(Flying(Bullet()).empty());
  Release(AbilityType::Gun);
  EXPECT_EQ(Flying(Bullet()).size(), 1u);
  EXPECT_FALSE(gun->adjustingAngle);
}

TEST_F(AbilityButtonTest, ADestroyedPartDarkensItsButtonAndARestartLightensAndRefillsIt) {
  WeaponSystem* blaster = Linked(WeaponType::Blaster, 3, 5);
  AbilityButton* b = Button(AbilityType::Blaster);
  Press(AbilityType::Blaster);
  Release(AbilityType::Blaster);
  // Only the part is reported destroyed; the weapon object lives on, so the button stays visible
  // and darkens instead of hiding.
  abilities->WeaponDestroyed(*blaster->gameObject()->GetComponent<CarPart>());
  StepFor(0.6f);
  EXPECT_TRUE(b->Dark());
  EXPECT_FALSE(b->Ready());
  EXPECT_TRUE(SameColor(b->buttonImg->color, b->darkenColor));
  EXPECT_NEAR(b->transform()->LocalScale().x, b->baseScale.x * 0.9f, 1e-3f);
  EXPECT_FALSE(b->ammoTextPad->gameObject()->ActiveSelf());
  Press(AbilityType::Blaster);
  EXPECT_EQ(blaster->ammoLeft, 2) << "a dark button takes no press";

  // One shot is gone and the 5 s cooldown is too long to matter, so the count going from 2 back to
  // 3 is the restart's doing. Colour and scale are compared exactly after a single frame, so they
  // must be set back at once, not eased.
  EventManager::OnRestart.Raise();
  Step();
  EXPECT_FALSE(b->Dark());
  EXPECT_TRUE(b->Ready());
  EXPECT_EQ(b->buttonImg->color, Color::White());
  EXPECT_EQ(b->transform()->LocalScale(), b->baseScale);
  EXPECT_EQ(blaster->ammoLeft, 3);
  EXPECT_EQ(Shown(AbilityType::Blaster), "3");
  EXPECT_TRUE(b->ammoTextPad->gameObject()->ActiveSelf());
}

TEST_F(AbilityButtonTest, AUtilityRunsForItsDurationThenCoolsDownAndAResetStopsBoth) {
  GameObject* go = scene.CreateObject("Shield");
  auto* shield = go->AddComponent<RecordingUtility>();
  // With 1 s of duration and 2 s of cooldown, the steps below land near the middle of the
  // duration, just past its end, and near the middle of the cooldown. The fill is therefore about
  // 0.5 twice, once rising and once falling.
  shield->duration = 1;
  shield->cooldown = 2;
  abilities->LinkUtility(*shield);
  Step();
  AbilityButton* b = Button(AbilityType::ForceField);
  ASSERT_TRUE(b->gameObject()->ActiveSelf());
  Press(AbilityType::ForceField);
  Release(AbilityType::ForceField);
  EXPECT_EQ(shield->activations, 1);
  EXPECT_EQ(shield->lastOverride, 0) << "its own duration";
  EXPECT_FALSE(b->Ready());
  StepFor(0.45f);
  EXPECT_NEAR(b->fillImg->fillAmount, 0.5f, 0.06f) << "the duration fill rises";
  StepFor(0.6f);
  EXPECT_TRUE(b->Cooling());
  StepFor(1.0f);
  EXPECT_NEAR(b->fillImg->fillAmount, 0.5f, 0.08f) << "the cooldown fill falls";
  abilities->ResetButtons();
  // Counts over the whole test: the end of the duration and the reset together may call
  // StopAbility just once.
  EXPECT_EQ(shield->stops, 1);
  EXPECT_FALSE(b->Cooling());
  EXPECT_EQ(b->fillImg->fillAmount, 0);
  EXPECT_TRUE(b->Ready());
  // As long as the whole cooldown, so a sequence that survived the reset would have time to move
  // the fill or finish.
  StepFor(2.0f);
  EXPECT_EQ(b->fillImg->fillAmount, 0) << "nothing left running";
  abilities->UnlinkUtility(*shield);
  EXPECT_FALSE(b->gameObject()->ActiveSelf());
}

}  // namespace

namespace {

TEST_F(AbilityButtonTest, ShownButtonsKeepTheirOwnThumbSizeOnTheBottomRow) {
  Linked(WeaponType::Blaster, 3, 1);
  Linked(WeaponType::Turret, 3, 1);
  Step();
  for (AbilityType type : {AbilityType::Blaster, AbilityType::Turret}) {
    Vector2 c[4];
    Button(type)->gameObject()->GetComponent<RectTransform>()->GetWorldCorners(c);
    // Corners 0 and 2 are diagonal opposites, so their difference gives width and height. Two
    // buttons are linked to show that sharing the row does not stretch or shrink either.
    EXPECT_NEAR(c[2].x - c[0].x, 165, 0.5f);
    EXPECT_NEAR(c[2].y - c[0].y, 165, 0.5f);
    // The lower edge must lie under 480, a quarter of the 1920 screen height set by the fixture.
    EXPECT_LT(c[0].y, 1920 / 4.0f) << "within a thumb's reach";
  }
}

}  // namespace
