/*
 * Follows a change of the money balance from the request to the counter on screen.
 * ChangeCurrentAmount leaves the balance alone within the call; a later frame changes moneyCount
 * and saves it under Money, and the label then jumps or counts up to the new number. A silent
 * change reaches the balance and the saved value but not the label, which catches up on
 * VisualUpdate. The tests therefore tick the scene between a request and its checks and compare
 * balance, saved value and label separately.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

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
    // The store comes first because the Settings calls below write to it. Both values are in place
    // before the root is activated, so components that start with it can already read them.
    scene.AddSubsystem<SettingsStore>();
    Settings::SetFloat("Version", 0.25f);
    Settings::SetString("ModulesInserted", "AQ==");
    GameObject* root = scene.CreateStaged("UI");
    root->AddComponent<MainManager>();
    GameObject* counter = scene.CreateStaged("Money", root->transform());
    // A base scale other than 1 shows whether a punch returns to the counter's own scale or just
    // to 1.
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
  // The numbers the counter's label showed over n frames, in order, each once.
  std::vector<std::string> LabelOver(int n) {
    // Begins with the text already shown, so front() is the old balance. The label is sampled once
    // per frame, so numbers passed within a single frame do not appear.
    std::vector<std::string> shown{label->Text()};
    for (int i = 0; i < n; ++i) {
      Frames(1);
      if (label->Text() != shown.back()) shown.push_back(label->Text());
    }
    return shown;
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
  // Nine frames after the request the count must still be under way; the 20 frames that follow let
  // it finish.
  Frames(8);
  const int counting = std::stoi(label->Text());
  EXPECT_GT(counting, 0);
  EXPECT_LT(counting, 10) << "the label counts up";
  Frames(20);
  EXPECT_EQ(label->Text(), "10");
  EXPECT_EQ(money->moneyGO->transform()->LocalScale(), Vector3(2))
      << "the punch ends on the base scale";
}

TEST_F(MoneyManagerTest, SmallAmountsAndDebitsJumpAndMayGoNegative) {
  money->ChangeCurrentAmount(5, 0, false);
  Frames(1);
  EXPECT_EQ(label->Text(), "5");
  // 5 - 20 gives -15: the balance is not held at zero, and a debit of this size still reaches the
  // label within one frame.
  money->ChangeCurrentAmount(-20, 0, false);
  Frames(1);
  EXPECT_EQ(money->moneyCount, -15);
  EXPECT_EQ(label->Text(), "-15");
}

// 5 is the largest amount that jumps; from 6 on the label counts through the numbers between.
TEST_F(MoneyManagerTest, FromSixTheLabelCountsUpBelowItJumps) {
  struct Case {
    int amount;
    bool counts;
  };
  // The cases share one manager, so the balance goes 0, 5, 11, 5. The jump from 0 to 5 shows two
  // texts, while the way from 5 to 11 must show at least one number between.
  for (const Case c : {Case{5, false}, Case{6, true}, Case{-6, false}}) {
    SCOPED_TRACE(c.amount);
    const int before = money->moneyCount;
    money->ChangeCurrentAmount(c.amount, 0, false);
    const std::vector<std::string> shown = LabelOver(40);
    const std::string after = std::to_string(before + c.amount);
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.front(), std::to_string(before));
    EXPECT_EQ(shown.back(), after);
    EXPECT_EQ(shown.size() > 2, c.counts) << "numbers between the old and the new balance";
  }
}

// Credits and debits at the ends of the int range stop there; what is saved is that limit.
TEST_F(MoneyManagerTest, TheBalanceSaturatesAtTheIntLimitsAndIsSavedThere) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct Case {
    int start, change, expected;
  };
  // kMax - 5 + 10 would be 5 past the limit and stays at kMax. kMax + kMin is -1, within range, so
  // opposite extremes must add up exactly and not be limited.
  for (const Case c : {Case{kMax - 5, 10, kMax}, Case{kMax, kMax, kMax}, Case{kMax, -1, kMax - 1},
                       Case{kMin + 5, -10, kMin}, Case{kMin, kMin, kMin}, Case{kMin, 1, kMin + 1},
                       Case{kMax, kMin, -1}}) {
    SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.change));
    money->moneyCount = c.start;
    // The balance was written directly, so the counter has to be brought in line before the
    // change; the label keeps a number of its own, as the silent credit test shows.
    money->Correction();
    money->ChangeCurrentAmount(c.change, 0, false);
    Frames(30);
    EXPECT_EQ(money->moneyCount, c.expected);
    EXPECT_EQ(Settings::GetInt("Money"), c.expected);
    EXPECT_EQ(label->Text(), std::to_string(c.expected));
  }
}

TEST_F(MoneyManagerTest, SilentCreditIsRevealedByVisualUpdate) {
  // The last argument makes the credit silent: balance and saved value reach 100 while the label
  // stays at 0.
  money->ChangeCurrentAmount(100, 0, true);
  Frames(30);
  EXPECT_EQ(money->moneyCount, 100);
  EXPECT_EQ(Settings::GetInt("Money"), 100);
  EXPECT_EQ(label->Text(), "0");
  // A visible change meanwhile (a zombie paid as the stage ended) shows only itself.
  money->ChangeCurrentAmount(10, 0, false);
  Frames(30);
  EXPECT_EQ(money->moneyCount, 110);
  // The label adds the visible 10 to the 0 it was showing, not to the balance, so the hidden 100
  // stays hidden until VisualUpdate.
  EXPECT_EQ(label->Text(), "10");
  money->VisualUpdate();
  Frames(30);
  EXPECT_EQ(label->Text(), "110");
}

TEST_F(MoneyManagerTest, TwoCreditsInOneFrameAndOverlappingPunches) {
  // Two requests in the same frame must both count: 7 + 8 + 9 gives 24, so a later one may not
  // replace one still waiting.
  money->ChangeCurrentAmount(7, 0, false);
  money->ChangeCurrentAmount(8, 0, false);
  Frames(2);
  money->ChangeCurrentAmount(9, 0.05f, false);  // punches while the first still runs
  Frames(40);
  EXPECT_EQ(money->moneyCount, 24);
  EXPECT_EQ(label->Text(), "24");
  // A punch that starts during another must not take the enlarged scale as its base, or the
  // counter would end larger than 2.
  EXPECT_EQ(money->moneyGO->transform()->LocalScale(), Vector3(2));
}

}  // namespace
