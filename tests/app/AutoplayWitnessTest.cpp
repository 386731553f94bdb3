// What the built-in player's witness tells of an attempt: the hit points the parts lost and the
// parts that broke, on a car of several parts of one name, and why the car came apart. A broken
// part leaves the car's part lists in the frame it breaks, so a witness that looked for parts
// there by name saw no part break and no cabin core lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/AutoplayWitness.h"
#include "game/car/CarFixture.h"

using namespace scrap;
using namespace scrap::test;

namespace {

class AutoplayWitnessTest : public DeathCountingCarTest {
 protected:
  void SetUp() override {
    DeathCountingCarTest::SetUp();
    BuildCar(true);  // blocks 12 13 16 17 share a name; Engine_1 stands on block 12
    Step(25);
    witness.Begin(controller, nullptr, 0);
  }
  CarPart* PartAt(int n) {
    Module* m = S(n)->moduleInserted.Get();
    if (!m) m = S(n)->sideModuleInserted.Get();  // wheels
    return m && m->objectInScene ? m->objectInScene->GetComponent<CarPart>() : nullptr;
  }
  std::vector<std::string> Broken() const {
    std::vector<std::string> out;
    const nlohmann::json report = witness.Report();
    for (const auto& b : report["broken"]) out.push_back(b["part"].get<std::string>());
    return out;
  }
  AutoplayWitness witness;
};

TEST_F(AutoplayWitnessTest, CountsTheHitPointsLostAndThePartsBrokenAmongPartsOfOneName) {
  ASSERT_TRUE(PartAt(12) && PartAt(16) && PartAt(17) && PartAt(22));
  PartAt(16)->GetHit(10);
  witness.Watch(controller, 0.1);
  PartAt(17)->GetHit(15);
  witness.Watch(controller, 0.2);
  witness.Watch(controller, 0.3);  // nothing new: counted once
  EXPECT_FLOAT_EQ(witness.DamageTaken(), 25);
  EXPECT_EQ(witness.PartsBroken(), 0);

  // A blow far beyond what is left counts what was left; the engine on the block goes with it.
  PartAt(12)->GetHit(500);
  witness.Watch(controller, 0.4);
  EXPECT_FLOAT_EQ(witness.DamageTaken(), 25 + 40);
  std::vector<std::string> broken = Broken();
  std::sort(broken.begin(), broken.end());
  EXPECT_EQ(broken, (std::vector<std::string>{"BodyBlock", "Engine_1"}));
  EXPECT_EQ(witness.PartsBroken(), 2);

  // The damaged blocks of the same name are still told apart.
  PartAt(16)->GetHit(30);
  witness.Watch(controller, 0.5);
  EXPECT_EQ(witness.PartsBroken(), 3);
  EXPECT_FLOAT_EQ(witness.DamageTaken(), 25 + 40 + 30);
  EXPECT_FALSE(witness.Report().contains("end")) << "the car is still in one piece";
}

TEST_F(AutoplayWitnessTest, ALostCabinCoreIsTheCauseAndIsAmongTheBrokenParts) {
  CarPart* core = PartAt(14);
  ASSERT_TRUE(core && core->partType == PartType::Core);
  core->GetHit(core->integrity);
  ASSERT_TRUE(controller->blowUpRoutine.IsRunning());
  witness.Watch(controller, 1.0);
  const nlohmann::json report = witness.Report();
  ASSERT_TRUE(report.contains("end"));
  EXPECT_EQ(report["end"]["cause"], "core");
  EXPECT_EQ(Broken(), std::vector<std::string>{"CabinCore"});
  const auto& left = report["end"]["partsLeft"];
  EXPECT_EQ(std::count(left.begin(), left.end(), "CabinCore"), 0);
  EXPECT_EQ(std::count(left.begin(), left.end(), "BodyBlock"), 4);

  // The blow-up that follows takes the rest apart; the record stays as the blow-up began.
  Step(100);
  witness.Watch(controller, 3.0);
  EXPECT_EQ(witness.Report(), report);
}

}  // namespace
