/*
 * Runs the garage and play screens on a simulated clock and checks what a player would see and
 * could touch at chosen moments. A test calls Build with a saved state, usually lets the opening
 * animations finish with SettleGarage, then raises EventManager events or calls the manager
 * directly. Seconds moves time on, after which the canvas groups, panel positions, reported screen
 * and recorded tutorial or ad requests are compared. Time adds up within a test, so each check
 * belongs to the sum of the waits before it. Raising an event before the garage has settled would
 * mix its effects with the start-up fades.
 */
#include <gtest/gtest.h>

#include "ScreenFixture.h"

using namespace scrap;

namespace {

// Adds nothing of its own: the widget pointers, the counters and the helpers used below come from
// ScreenFixture, and the separate name only groups the tests.
class UIManagerTest : public test::ScreenFixture {};

TEST_F(UIManagerTest, StartUpFadesTheGarageInAfterOneSecondAndTheStartButtonOneSecondLater) {
  // Upgrades are unlocked here because the test ends by expecting the upgrade panel on screen. On
  // a default save it stays hidden.
  Build({.level = 2, .stage = 1, .upgradesUnlocked = true});
  for (CanvasGroup* g : {module, inventory, slots, statics}) EXPECT_EQ(g->alpha, 0.0f);
  // Samples are taken 0.05 s to either side of a mark, never on it, so rounding in the summed
  // frame times cannot decide the result.
  Seconds(0.95f);
  EXPECT_EQ(module->alpha, 0.0f) << "still waiting for the saved state";
  EXPECT_FALSE(infoPad->gameObject()->ActiveSelf());
  // The clock now stands at 1.55 s: the fade that began at 1 s has to be complete, while the 2 s
  // mark of the start button is still ahead.
  Seconds(0.6f);
  for (CanvasGroup* g : {module, inventory, slots, statics, money}) EXPECT_EQ(g->alpha, 1.0f);
  EXPECT_TRUE(infoPad->gameObject()->ActiveSelf());
  EXPECT_FLOAT_EQ(X(infoPad), 0.0f) << "slid in by 300";
  EXPECT_FALSE(start->gameObject()->ActiveSelf()) << "the start button waits another second";
  EXPECT_EQ(barGroup->alpha, 0.0f);
  // At 2.05 s the button is active but still sliding. Its control stays off until the slide ends,
  // so a visible button is not yet a usable one.
  Seconds(0.5f);
  EXPECT_TRUE(start->gameObject()->ActiveSelf());
  EXPECT_FALSE(startControl->Enabled()) << "enabled only once the slide is over";
  // At 2.6 s the slide is over, so position and control can be checked for their final values.
  Seconds(0.55f);
  EXPECT_FLOAT_EQ(X(start), 0.0f);
  EXPECT_TRUE(startControl->Enabled());
  EXPECT_TRUE(manager->upgradesShown);
  EXPECT_FLOAT_EQ(X(upgrade), 0.0f);
  EXPECT_EQ(barGroup->alpha, 1.0f) << "the progress bar is set up and shown";
  EXPECT_EQ(levelText->Text(), "LEVEL 2");
  // The dumped value is compared as JSON text, which is why the expected string carries its own
  // quotes.
  EXPECT_EQ(Dump("screen"), "\"garage\"");
  EXPECT_TRUE(tutorialSteps.empty());
}

// Level 1, stage 1 with a tutorial still to take: at 2 s the InstallEngine step starts instead
// of the start button and the progress bar.
TEST_F(UIManagerTest, FirstStageHandsOverToTheTutorialStep) {
  Build({.level = 1, .stage = 1});
  Seconds(1.95f);
  EXPECT_TRUE(tutorialSteps.empty()) << "not before 2 s";
  Seconds(0.1f);
  // Asserted rather than expected, because the next line indexes the vector and must not run on an
  // empty one.
  ASSERT_EQ(tutorialSteps.size(), 1u);
  EXPECT_EQ(tutorialSteps[0], TutorType::InstallEngine);
  // Goes on to 3.05 s, well past the time by which the button was in place in the test above. This
  // tells a button that is held back from one that is merely late.
  Seconds(1.0f);
  EXPECT_FALSE(start->gameObject()->ActiveSelf());
  EXPECT_EQ(barGroup->alpha, 0.0f);
}

// A completed tutorial teaches nothing: the first stage gets its start button too.
TEST_F(UIManagerTest, FirstStageShowsTheStartButtonOnceTheTutorialIsCompleted) {
  // Differs from the previous test in the tutorial flag alone, so the flag must be what brings the
  // button back.
  Build({.level = 1, .stage = 1, .tutorialCompleted = true});
  SettleGarage();
  EXPECT_TRUE(tutorialSteps.empty());
  EXPECT_TRUE(start->gameObject()->ActiveSelf());
  EXPECT_TRUE(startControl->Enabled());
  EXPECT_EQ(barGroup->alpha, 1.0f);
}

TEST_F(UIManagerTest, StartButtonSettlesARunningSlideBeforeTheNextOne) {
  Build({});
  SettleGarage();
  manager->HideStartButton();
  EXPECT_FALSE(startControl->Enabled()) << "off at once";
  // Stops partway through the slide. The 0.6 s waits used elsewhere are long enough for one to
  // finish.
  Seconds(0.2f);
  manager->ShowStartButton();  // the hide is completed first, then the button slides back
  EXPECT_TRUE(start->gameObject()->ActiveSelf());
  Seconds(0.6f);
  EXPECT_FLOAT_EQ(X(start), 0.0f) << "always ends at its shown place";
  EXPECT_TRUE(startControl->Enabled());

  // The button is already in place here, so this also covers a show that has no distance to go. A
  // show enables the control when it ends; if that happened after the hide had switched it off, a
  // hidden button would stay enabled.
  manager->ShowStartButton();
  Seconds(0.2f);
  manager->HideStartButton();  // the show is completed first: the control ends off
  Seconds(0.6f);
  EXPECT_FALSE(start->gameObject()->ActiveSelf());
  EXPECT_FALSE(startControl->Enabled());
}

// A restart or a level start from a screen that is already there (script commands, a tutorial
// calling in) must not walk the relative slides off their places.
TEST_F(UIManagerTest, RepeatedShowsAndHidesKeepThePanelsInPlace) {
  Build({});
  SettleGarage();
  // The slides are relative, so one more show from the shown place would move the button by
  // another 256, to -256 instead of 0.
  EventManager::OnRestart.Raise();  // garage again, from the garage
  Seconds(0.6f);
  EXPECT_FLOAT_EQ(X(start), 0.0f);
  EXPECT_FLOAT_EQ(X(infoPad), 0.0f);
  EXPECT_TRUE(startControl->Enabled());
  EventManager::OnLevelStart.Raise();
  Seconds(0.6f);
  // The level start has already moved both panels out. A second move would leave the button at 512
  // and the info pad at -600 instead of 256 and -300.
  manager->HideStartButton();
  manager->HideInfoPanel();
  Seconds(0.6f);
  EXPECT_FLOAT_EQ(X(start), 256.0f);
  EXPECT_FLOAT_EQ(X(infoPad), -300.0f);
  EventManager::OnRestart.Raise();
  Seconds(0.6f);
  EXPECT_FLOAT_EQ(X(start), 0.0f);
  EXPECT_FLOAT_EQ(X(infoPad), 0.0f);
}

TEST_F(UIManagerTest, UpgradeMenuSlidesOnceAndHidingWhenHiddenDoesNothing) {
  Build({});
  SettleGarage();
  EXPECT_FALSE(manager->upgradesShown) << "locked on a fresh save";
  // The menu already rests at -256, so a hide that did not notice this would take it to -512.
  manager->HideUpgradeMenu();
  Seconds(0.6f);
  EXPECT_FLOAT_EQ(X(upgrade), -256.0f);
  manager->ShowUpgradeMenu();
  // Follows with no time in between, when the first slide has not moved yet. The position alone
  // would not show that a slide is under way.
  manager->ShowUpgradeMenu();
  Seconds(0.6f);
  EXPECT_FLOAT_EQ(X(upgrade), 0.0f) << "slid by 256 once";
  EXPECT_TRUE(upgrade->gameObject()->ActiveSelf());
  manager->HideUpgradeMenu();
  manager->HideUpgradeMenu();
  Seconds(0.6f);
  EXPECT_FLOAT_EQ(X(upgrade), -256.0f);
  EXPECT_FALSE(upgrade->gameObject()->ActiveSelf());
  // Three opposite slides overlap, after 0.2 s and then 0.1 s. A relative move measured from a
  // halfway point would end beside the target by the distance left over.
  manager->ShowUpgradeMenu();
  Seconds(0.2f);
  manager->HideUpgradeMenu();
  Seconds(0.1f);
  manager->ShowUpgradeMenu();  // back and forth mid-slide ends exactly in place
  Seconds(0.6f);
  EXPECT_FLOAT_EQ(X(upgrade), 0.0f);
  EXPECT_TRUE(upgrade->gameObject()->ActiveSelf());

  manager->UnlockUpgrades();
  EXPECT_TRUE(manager->upgradesUnlocked);
  // The unlock is in the stored preferences as soon as the call returns, so no frame has to pass
  // before it is kept.
  EXPECT_TRUE(StoredPrefs::GetBool("UpgradesUnlocked"));
}

TEST_F(UIManagerTest, OneAttemptFromGarageToPlayToDeathAndBack) {
  Build({.upgradesUnlocked = true});
  SettleGarage();
  EventManager::OnLevelStart.Raise();
  EXPECT_EQ(Dump("screen"), "\"play\"");
  EXPECT_FALSE(startControl->Enabled());
  Seconds(0.4f);
  EXPECT_EQ(ability->alpha, 0.0f) << "ability buttons wait 0.5 s";
  Seconds(0.2f);
  // At 0.6 s the garage groups must be switched off as objects, not just faded to nothing.
  for (CanvasGroup* g : {module, inventory, slots, statics}) {
    EXPECT_FALSE(g->gameObject()->ActiveSelf()) << g->gameObject()->Name();
  }
  EXPECT_FALSE(start->gameObject()->ActiveSelf());
  EXPECT_FALSE(upgrade->gameObject()->ActiveSelf());
  EXPECT_FALSE(infoPad->gameObject()->ActiveSelf());
  EXPECT_TRUE(restartTop->gameObject()->ActiveSelf());
  Seconds(0.5f);
  EXPECT_EQ(ability->alpha, 1.0f);
  EXPECT_TRUE(ability->blocksRaycasts);
  EXPECT_EQ(menu->alpha, 1.0f);

  EventManager::OnPlayerDead.Raise();
  EXPECT_EQ(Dump("screen"), "\"ended\"");
  // Checked before any time passes: the buttons stop taking touches at the moment of death, while
  // they are still visible and fading.
  EXPECT_FALSE(ability->blocksRaycasts);
  Seconds(0.6f);
  EXPECT_EQ(ability->alpha, 0.0f);
  EXPECT_FALSE(restartTop->gameObject()->ActiveSelf());
  EXPECT_TRUE(restartBig->gameObject()->ActiveSelf());

  EventManager::OnRestart.Raise();
  EXPECT_EQ(Dump("screen"), "\"garage\"");
  EXPECT_FALSE(restartBig->gameObject()->ActiveSelf());
  Seconds(0.6f);
  // Both values matter, since the level start switched these objects off. Restoring the alpha
  // alone would leave them inactive.
  for (CanvasGroup* g : {module, inventory, slots, statics}) {
    EXPECT_TRUE(g->gameObject()->ActiveSelf());
    EXPECT_EQ(g->alpha, 1.0f);
  }
  EXPECT_FLOAT_EQ(X(start), 0.0f);
  EXPECT_TRUE(startControl->Enabled());
  EXPECT_FLOAT_EQ(X(infoPad), 0.0f);
  EXPECT_FLOAT_EQ(X(upgrade), 0.0f);
}

// A restart from the top menu right after the start: the garage's fade-out must not switch the
// garage off after it came back, and the invisible ability buttons must not take its touches.
TEST_F(UIManagerTest, RestartDuringTheStartFadesKeepsTheGarage) {
  Build({});
  SettleGarage();
  EventManager::OnLevelStart.Raise();
  // Falls inside the garage's fade-out and before the 0.5 s wait of the ability buttons is over,
  // so both are still pending when the restart comes.
  Seconds(0.2f);
  EventManager::OnRestart.Raise();
  // Long enough for a leftover fade or delayed step from the level start to run and show itself.
  Seconds(1.5f);
  for (CanvasGroup* g : {module, inventory, slots, statics}) {
    EXPECT_TRUE(g->gameObject()->ActiveSelf()) << g->gameObject()->Name();
    EXPECT_EQ(g->alpha, 1.0f);
  }
  EXPECT_EQ(ability->alpha, 0.0f) << "the play canvases never come in";
  EXPECT_FALSE(ability->blocksRaycasts);
  EXPECT_FALSE(restartTop->gameObject()->ActiveSelf());
  EXPECT_TRUE(infoPad->gameObject()->ActiveSelf());
  EXPECT_FLOAT_EQ(X(infoPad), 0.0f);
  EXPECT_FLOAT_EQ(X(start), 0.0f);
}

TEST_F(UIManagerTest, RestartFromTheTopMenuLetsTheGarageTakeTouchesAgain) {
  Build({});
  SettleGarage();
  EventManager::OnLevelStart.Raise();
  Seconds(1.2f);
  // Without this the later check for false would pass even if the buttons had never taken touches.
  ASSERT_TRUE(ability->blocksRaycasts);
  EventManager::OnRestart.Raise();
  // No time passes after the restart, so the buttons have to vanish at once rather than fade.
  EXPECT_EQ(ability->alpha, 0.0f);
  EXPECT_FALSE(ability->blocksRaycasts) << "invisible ability buttons over the garage";
  EXPECT_FALSE(restartTop->gameObject()->ActiveSelf());
}

TEST_F(UIManagerTest, LevelEndFadesThePlayCanvasesAndTheFinishWindowIsReported) {
  Build({});
  SettleGarage();
  EventManager::OnLevelStart.Raise();
  Seconds(1.2f);
  EventManager::OnLevelEnd.Raise();
  EXPECT_FALSE(ability->blocksRaycasts);
  Seconds(0.6f);
  EXPECT_EQ(ability->alpha, 0.0f);
  EXPECT_FALSE(restartTop->gameObject()->ActiveSelf());
  EXPECT_EQ(menu->alpha, 1.0f) << "the menu is ready for the next attempt";
  EXPECT_EQ(Dump("screen"), "\"ended\"");
  manager->SetFinishShown(true);
  EXPECT_EQ(Dump("screen"), "\"finish\"");
  // Called directly instead of through OnRestart. It also has to clear the finish state set above,
  // or the screen would still be reported as finish.
  manager->RestartLevelUI();  // the finish window's continue
  EXPECT_EQ(Dump("screen"), "\"garage\"");
}

// One row of the ad test: a continuous level and the totals expected after a start-up, one level
// start and one restart.
struct AdCase {
  int levelContinuous;
  int offers;         // garage upgrade offers: at start-up and after one restart
  int interstitials;  // at one level start
};

class UIManagerAdTest : public test::ScreenFixture, public ::testing::WithParamInterface<AdCase> {};

TEST_P(UIManagerAdTest, AttemptsFollowTheContinuousLevel) {
  const AdCase c = GetParam();
  Build({.levelContinuous = c.levelContinuous});
  SettleGarage();
  EventManager::OnLevelStart.Raise();
  Seconds(0.6f);
  EventManager::OnRestart.Raise();
  // The counters are not reset after Build, so the offer made at start-up is included: level 4
  // gives one there and one at the restart, 2 in all.
  EXPECT_EQ(upgradeOffers, c.offers);
  EXPECT_EQ(interstitials, c.interstitials);
}

// The rows sit on both sides of each limit: offers begin between 3 and 4, interstitials between 7
// and 8.
INSTANTIATE_TEST_SUITE_P(Thresholds, UIManagerAdTest,
                         ::testing::Values(AdCase{3, 0, 0}, AdCase{4, 2, 0}, AdCase{7, 2, 0},
                                           AdCase{8, 2, 1}));

TEST_F(UIManagerTest, BackToTheGarageDuringATutorialStepOffersNothingAndHoldsTheStart) {
  // Level 10 is above the limit for offers, so when none comes later the running tutorial step is
  // the reason.
  Build({.levelContinuous = 10});
  SettleGarage();
  EventManager::OnLevelStart.Raise();
  EXPECT_EQ(stoppedSteps, std::vector<TutorType>{TutorType::All});
  Seconds(0.6f);
  tutorialActive = true;
  // Drops the offer counted at start-up, leaving only what the restart would add.
  upgradeOffers = 0;
  EventManager::OnRestart.Raise();
  Seconds(0.6f);
  EXPECT_EQ(upgradeOffers, 0);
  EXPECT_FALSE(start->gameObject()->ActiveSelf());
  EXPECT_TRUE(infoPad->gameObject()->ActiveSelf()) << "the rest of the garage comes back";
}

TEST_F(UIManagerTest, TapToUseStepStartsAtLevelTwoStageTwo) {
  Build({.level = 2, .stage = 2});
  SettleGarage();
  EventManager::OnLevelStart.Raise();
  // Comparing the whole list also proves that the start-up asked for no other step.
  EXPECT_EQ(tutorialSteps, std::vector<TutorType>{TutorType::TapToUse});
}

TEST_F(UIManagerTest, HandlersLeaveWhenDisabledAndComeBackWhenEnabled) {
  Build({});
  SettleGarage();
  // Compared relative to this count, so other subscribers to the event do not matter.
  const int subscribed = EventManager::OnLevelStart.Count();
  manager->SetEnabled(false);
  EXPECT_EQ(EventManager::OnLevelStart.Count(), subscribed - 1);
  EventManager::OnLevelStart.Raise();
  EventManager::OnPlayerDead.Raise();
  Seconds(1.0f);
  EXPECT_TRUE(start->gameObject()->ActiveSelf()) << "the garage did not react";
  EXPECT_FALSE(restartBig->gameObject()->ActiveSelf());
  EXPECT_EQ(Dump("screen"), "\"garage\"");
  manager->SetEnabled(true);
  // The same event that was ignored while disabled now changes the screen, which shows that the
  // handler is back.
  EventManager::OnLevelStart.Raise();
  EXPECT_EQ(Dump("screen"), "\"play\"");
}

TEST_F(UIManagerTest, ReadOutsAndSlotGrid) {
  Build({});
  manager->UpdateEnginePower(140);
  // A negative number has to reach the text as it is, neither held at 0 nor stripped of its sign.
  manager->UpdateWeight(-3);
  EXPECT_EQ(enginePower->Text(), "140");
  EXPECT_EQ(weight->Text(), "-3");
  // Neither call is followed by a wait: hiding and showing the slots takes effect at once, touches
  // included.
  manager->HideSlots();
  EXPECT_EQ(slots->alpha, 0.0f);
  EXPECT_FALSE(slots->blocksRaycasts);
  manager->ShowSlots();
  EXPECT_EQ(slots->alpha, 1.0f);
  EXPECT_TRUE(slots->blocksRaycasts);
}

}  // namespace
