#include <gtest/gtest.h>

#include "game/core/MainManager.h"
#include "game/ui/MoneyManager.h"
#include "platform/Engine.h"
#include "platform/Tween.h"
#include "platform/UI.h"

using namespace scrap;

namespace {

class MoneyManagerTest : public ::testing::Test {
 protected:
  MoneyManagerTest() {
    scene.AddSubsystem<SettingsStore>();
    Settings::SetFloat("Version", 0.25f);
    Settings::SetString("ModulesInserted", "AQ==");
    GameObject* root = scene.CreateStaged("UI");
    root->AddComponent<MainManager>();
    GameObject* counter = scene.CreateStaged("Money", root->transform());
    counter->transform()->SetLocalScale(Vector3(2));
    label = counter->AddComponent<TextLabel>();
    money = root->AddComponent<MoneyManager>();
    money->moneyGO = counter;
    money->moneyText = label;
    scene.Activate(root);
    Frames(30);  // the start-up count-up from 0 ends on the loaded balance
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Tick(1.0f / 60.0f);
  }
  Scene scene;
  TextLabel* label;
  MoneyManager* money;
};

TEST_F(MoneyManagerTest, CreditAppliesNextFrameSavesAndCountsUp) {
  EXPECT_EQ(label->Text(), "0");
  money->ChangeCurrentAmount(10, 0, false);
  EXPECT_EQ(money->moneyCount, 0) << "never within the call";
  Frames(1);
  EXPECT_EQ(money->moneyCount, 10);
  EXPECT_EQ(Settings::GetInt("Money"), 10);
  Frames(8);
  EXPECT_GT(money->previousMoneyCount, 0);
  EXPECT_LT(money->previousMoneyCount, 10) << "counting";
  Frames(20);
  EXPECT_EQ(label->Text(), "10");
  EXPECT_EQ(money->moneyGO->transform()->LocalScale(), Vector3(2))
      << "the punch ends on the base scale";
}

TEST_F(MoneyManagerTest, SmallAmountsAndDebitsJumpAndMayGoNegative) {
  money->ChangeCurrentAmount(5, 0, false);
  Frames(1);
  EXPECT_EQ(label->Text(), "5");
  money->ChangeCurrentAmount(-20, 0, false);
  Frames(1);
  EXPECT_EQ(money->moneyCount, -15);
  EXPECT_EQ(label->Text(), "-15");
}

TEST_F(MoneyManagerTest, SilentCreditIsRevealedByVisualUpdate) {
  money->ChangeCurrentAmount(100, 0, true);
  Frames(30);
  EXPECT_EQ(money->moneyCount, 100);
  EXPECT_EQ(Settings::GetInt("Money"), 100);
  EXPECT_EQ(label->Text(), "0");
  money->VisualUpdate();
  Frames(30);
  EXPECT_EQ(label->Text(), "100");
}

TEST_F(MoneyManagerTest, TwoCreditsInOneFrameAndOverlappingPunches) {
  money->ChangeCurrentAmount(7, 0, false);
  money->ChangeCurrentAmount(8, 0, false);
  Frames(2);
  money->ChangeCurrentAmount(9, 0.05f, false);  // punches while the first still runs
  Frames(40);
  EXPECT_EQ(money->moneyCount, 24);
  EXPECT_EQ(label->Text(), "24");
  EXPECT_EQ(money->moneyGO->transform()->LocalScale(), Vector3(2));
}

}  // namespace
