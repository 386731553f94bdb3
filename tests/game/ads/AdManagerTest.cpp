#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "AdsFixture.h"
#include "platform/Tween.h"

using namespace scrap;

namespace {

class AdManagerTest : public test::AdsFixture {};

// Stands in for a screen that asks for an interstitial at every level start, subscribed after
// the ad manager: the worst order for the skip.
class LevelStartAsker : public Component {
 public:
  Ref<AdManager> ads;
  void Awake() override {
    EventManager::OnLevelStart += GameAction::Bind(this, &LevelStartAsker::Ask);
  }
  void OnDestroy() override {
    EventManager::OnLevelStart -= GameAction::Bind(this, &LevelStartAsker::Ask);
  }
  void Ask() {
    if (AdManager* a = ads.Get()) a->TryShowInterstitial();
  }
};

TEST_F(AdManagerTest, InterstitialsWaitThirtyRealSecondsAndSkipTheLevelStartAfterAPayOut) {
  Build(9);
  EXPECT_EQ(sdk.banners, 1);
  Time::SetTimeScale(0.25f);  // the cool-down is real time, whatever the game's pace
  Seconds(29.9f);
  ads->TryShowInterstitial();
  EXPECT_EQ(sdk.interstitials, 0) << "nothing in the first 30 s after start-up";
  Seconds(0.2f);
  ads->TryShowInterstitial();
  ads->TryShowInterstitial();
  EXPECT_EQ(sdk.interstitials, 1) << "showing one starts the cool-down again";
  Time::SetTimeScale(1.0f);

  // Upgrade and money requests leave the cool-down alone; item and crate requests restart it.
  Seconds(30.5f);
  ads->ShowRewarded(AdRewardType::multiply, 10);
  ads->ShowRewarded(AdRewardType::upgrade_hp, std::vector<Ref<Module>>{}, false);
  EXPECT_TRUE(ads->_interstitialOnRestartReady);
  ads->ShowRewardedCrate(AdRewardType::coins_1, 30);
  EXPECT_FALSE(ads->_interstitialOnRestartReady);
  Seconds(30.5f);
  ASSERT_TRUE(ads->_interstitialOnRestartReady);

  // The crate pays: no interstitial until a level start has passed, the start included.
  sdk.Pay();
  EXPECT_TRUE(ads->_interstitialSkip);
  ads->TryShowInterstitial();
  EXPECT_EQ(sdk.interstitials, 1);
  GameObject* asker = scene.CreateObject("Asker");
  asker->AddComponent<LevelStartAsker>()->ads = ads;
  EventManager::OnLevelStart.Raise();
  EXPECT_EQ(sdk.interstitials, 1) << "never at the level start right after a pay-out";
  Seconds(0.1f);
  EXPECT_FALSE(ads->_interstitialSkip);
  EventManager::OnLevelStart.Raise();
  EXPECT_EQ(sdk.interstitials, 2) << "the next level start may show one";
}

// From "CurrentLevelContinuous" 4 on, a restart may show an interstitial (the skip does not
// hold it back) and offers a crate a second later.
struct ThresholdCase {
  int levelContinuous;
  bool offered;
};
class AdThresholdTest : public test::AdsFixture,
                        public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(AdThresholdTest, RestartShowsAnInterstitialAndOffersACrateAboveThree) {
  const ThresholdCase c = GetParam();
  Build(c.levelContinuous);
  Seconds(30.1f);
  ads->_interstitialSkip = true;  // a pay-out just happened
  EventManager::OnRestart.Raise();
  EXPECT_EQ(sdk.interstitials, c.offered ? 1 : 0);
  const auto crateOffers = [&] {
    return std::count(sdk.offers.begin(), sdk.offers.end(), "coins_1");
  };
  Seconds(0.9f);
  EXPECT_EQ(crateOffers(), 0) << "a second after the restart";
  Seconds(0.2f);
  EXPECT_EQ(crateOffers(), c.offered ? 1 : 0);
  EventManager::OnContinue.Raise();
  Seconds(1.1f);
  EXPECT_EQ(crateOffers(), c.offered ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, AdThresholdTest,
                         ::testing::Values(ThresholdCase{0, false}, ThresholdCase{3, false},
                                           ThresholdCase{4, true}, ThresholdCase{12, true}));

TEST_F(AdManagerTest, UpgradeOfferTakesOneModulePerFamilyWithANextLevel) {
  Build(5);
  Module* wheel = AddModule(kWheel1, true);  // its next level is not in the table
  Module* first = AddModule(kBlock1);
  AddModule(kBlock1);  // same family: never offered
  AddModule(kBlock2);  // same family, top level
  Module* cannon = AddModule(kCannon1);
  AddModule(0);  // no item
  std::vector<Ref<Module>> blocks = ads->GetUpgradableModule(std::string("Block"));
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].Get(), first) << "the first of the family in hierarchy order";
  EXPECT_TRUE(ads->GetUpgradableModule(std::string("Wheel")).empty());
  for (int i = 0; i < 20; ++i) {
    std::vector<Ref<Module>> any = ads->GetUpgradableModule(std::nullopt);
    ASSERT_EQ(any.size(), 1u);
    EXPECT_TRUE(any[0].Get() == first || any[0].Get() == cannon);
    EXPECT_NE(any[0].Get(), wheel);
  }
  ads->upgradableItemsNames.clear();
  EXPECT_FALSE(ads->TryShowUpgradeOffer(false)) << "no family may be proposed";
  EXPECT_FALSE(upgrade->gameObject()->ActiveSelf());
  EXPECT_TRUE(sdk.offers.empty());
  ads->upgradableItemsNames = {"Cannon"};
  ASSERT_TRUE(ads->TryShowUpgradeOffer(false));
  EXPECT_TRUE(upgrade->gameObject()->ActiveSelf());
  ASSERT_EQ(upgrade->upgradeModules.size(), 1u);
  EXPECT_EQ(upgrade->upgradeModules[0].Get(), cannon);
  EXPECT_EQ(upgrade->itemLevelText->Text(), "2");
  EXPECT_EQ(sdk.offers, std::vector<std::string>{"other"}) << "by the module's class";
  cannon->classType = ClassType::Attack;
  EXPECT_EQ(AdManager::GetModuleRewardType(*cannon), AdRewardType::upgrade_attack);
}

TEST_F(AdManagerTest, GarageOfferGoesWhenItsModuleIsNoLongerTheOneToUpgrade) {
  Build(5);
  ads->upgradableItemsNames = {"Block"};
  Module* block = AddModule(kBlock1);
  ASSERT_TRUE(ads->TryShowUpgradeOffer(true));
  EventManager::OnModulesUpdate.Raise();
  EXPECT_TRUE(lobbyUpgrade->gameObject()->ActiveSelf()) << "still the block to upgrade";
  // Another block now comes first in the garage: the offered one is not the family's any more.
  Module* other = AddModule(kBlock1);
  other->transform()->SetAsFirstSibling();
  EventManager::OnModulesUpdate.Raise();
  EXPECT_FALSE(lobbyUpgrade->gameObject()->ActiveSelf());
  EXPECT_NE(block, nullptr);
  // A level start hides a garage offer too.
  ASSERT_TRUE(ads->TryShowUpgradeOffer(true));
  EventManager::OnLevelStart.Raise();
  EXPECT_FALSE(lobbyUpgrade->gameObject()->ActiveSelf());
}

TEST_F(AdManagerTest, WithoutAReadyAdvertisementOffersAreGreyAndTakeNoTap) {
  Build(5);
  ads->upgradableItemsNames = {"Block"};
  AddModule(kBlock1);
  for (bool ready : {false, true}) {
    SCOPED_TRACE(ready);
    sdk.ready = ready;
    sdk.rewarded.clear();
    ASSERT_TRUE(ads->TryShowUpgradeOffer(false));
    EXPECT_EQ(upgrade->canvasGroup->alpha, ready ? 1.0f : 0.5f);
    EXPECT_EQ(upgrade->canvasGroup->blocksRaycasts, ready);
    Seconds(0.5f);
    const float scale = upgrade->transform()->LocalScale().x;
    if (ready) {
      EXPECT_GT(scale, 1.005f) << "breathing";
    } else {
      EXPECT_FLOAT_EQ(scale, 1.0f) << "at rest";
    }
    UiTestDriver::Get(scene).TapAt({540, 960});
    Seconds(0.1f);
    EXPECT_EQ(sdk.rewarded.size(), ready ? 1u : 0u);
    EXPECT_EQ(upgrade->gameObject()->ActiveSelf(), !ready) << "a tapped offer hides";
  }
  // The roulette without a ready advertisement: twice the money, no swing, no tap.
  sdk.ready = false;
  sdk.rewarded.clear();
  ads->TryShowMoneyOffer(40);
  EXPECT_EQ(moneyOffer->moneyCountText->Text(), "80");
  EXPECT_FALSE(moneyOffer->Spinning());
  EXPECT_EQ(moneyOffer->canvasGroup->alpha, 0.5f);
  UiTestDriver::Get(scene).TapAt({540, 960});
  Seconds(1.5f);
  EXPECT_TRUE(sdk.rewarded.empty());
  EXPECT_TRUE(moneyOffer->gameObject()->ActiveSelf());
}

TEST_F(AdManagerTest, RouletteZones) {
  struct Case {
    float z;
    std::optional<int> extra;  // of a base of 10
  };
  const Case cases[] = {
      {0, 50},     {17.9f, 50}, {18, std::nullopt}, {18.1f, 30}, {63.9f, 30},         {64, 30},
      {64.1f, 10}, {80, 10},    {270, 10},          {-30, 30},   {-18, std::nullopt}, {342.5f, 50},
      {370, 50},   {180, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    EXPECT_EQ(RewardedMoneyAD::ZoneExtra(c.z, 10), c.extra);
  }
  EXPECT_EQ(RewardedMoneyAD::ZoneExtra(0, 1 << 30), std::numeric_limits<int>::max())
      << "five times a huge base stops at the limit";
}

TEST_F(AdManagerTest, TappedRouletteAsksForTheZoneTheArrowStoppedIn) {
  Build(5);
  ads->TryShowMoneyOffer(40);
  ASSERT_TRUE(moneyOffer->Spinning());
  Seconds(0.7f);  // the fade is over and the arrow swings
  ASSERT_TRUE(moneyOffer->canvasGroup->blocksRaycasts);
  UiTestDriver::Get(scene).TapAt({540, 960});
  Seconds(0.1f);
  EXPECT_FALSE(moneyOffer->Spinning());
  const float z = math::EulerAngles(moneyOffer->arrow->transform()->Rotation()).z;
  const std::optional<int> zone = RewardedMoneyAD::ZoneExtra(z, 40);
  ASSERT_TRUE(zone.has_value());
  EXPECT_EQ(moneyOffer->rewardPending, *zone);
  EXPECT_EQ(moneyOffer->moneyCountText->Text(), std::to_string(*zone + 40));
  EXPECT_TRUE(sdk.rewarded.empty()) << "the widget punches for a second first";
  Seconds(1.0f);
  EXPECT_EQ(sdk.rewarded, std::vector<std::string>{"multiply"});
  EXPECT_FALSE(moneyOffer->gameObject()->ActiveSelf());
  EXPECT_EQ(ads->moneyRewardPending, *zone);
}

TEST_F(AdManagerTest, AnAdvertisementClosedEarlyPaysNothingThenOrWithTheNextOne) {
  Build(5);
  Seconds(0.5f);
  const int start = money->moneyCount;
  ads->ShowRewarded(AdRewardType::multiply, 120);  // closed without paying: no call comes
  ads->ShowRewarded(AdRewardType::upgrade_hp, std::vector<Ref<Module>>{}, true);
  EXPECT_EQ(sdk.Waiting(), 1) << "the earlier requests' handlers went";
  ads->ShowRewardedCrate(AdRewardType::coins_1, 30);
  sdk.Pay();
  Seconds(0.1f);
  EXPECT_EQ(money->moneyCount, start + 30) << "the crate only, once";
  EXPECT_EQ(Settings::GetInt("Money"), money->moneyCount) << "saved as paid";
  EXPECT_EQ(sdk.Waiting(), 0);
  sdk.Pay();
  Seconds(0.1f);
  EXPECT_EQ(money->moneyCount, start + 30) << "a handler pays once";
  // The bonus-item offer declined: its handler goes and its widget hides.
  InventoryItemSO bonus = inventory->itemsSO.Items()[kBlock1];
  ads->TryShowItemOffer(bonus);
  EXPECT_TRUE(item->gameObject()->ActiveSelf());
  ads->ShowRewarded(AdRewardType::item, &bonus, false);
  ads->RewardedCancelItem();
  EXPECT_FALSE(item->gameObject()->ActiveSelf());
  EXPECT_EQ(sdk.Waiting(), 0);
}

TEST_F(AdManagerTest, DumpSaysWhatShowsAndWhichOffersAreUp) {
  Build(5);
  ads->TryShowMoneyOffer(25);
  const nlohmann::json dump = Dump("ads");
  EXPECT_EQ(dump["showing"], "none") << "the recording SDK cannot tell";
  EXPECT_EQ(dump["interstitialReady"], false);
  EXPECT_EQ(dump["skip"], false);
  ASSERT_EQ(dump["offers"].size(), 1u);
  EXPECT_EQ(dump["offers"][0]["widget"], "money");
  EXPECT_EQ(dump["offers"][0]["count"], 25);
  EXPECT_EQ(Dump("currentLevelContinuous"), 5);
}

}  // namespace
