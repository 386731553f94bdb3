// The visible side of the garage grid: the pulsing highlight of compatible cells, the tint of
// disconnected modules on their images, pointer targets during a drag and the module layers.
#include <gtest/gtest.h>

#include <algorithm>

#include "GarageFixture.h"
#include "platform/Tween.h"

using namespace scrap;
using scrap::test::GarageFixture;

namespace {

class GarageUiTest : public ::testing::Test, public GarageFixture {
 protected:
  GarageUiTest() { core = Place(MountType::Core, 24, {2, 1}); }
  Image* Img(int n) { return S(n)->img.Get(); }
  // Cells come out in ascending number order, so results can be compared with a plain list.
  std::vector<int> Pulsing() {
    std::vector<int> out;
    for (int n = 0; n < 70; ++n) {
      if (Tweens::IsTweening(Img(n))) out.push_back(n);
    }
    return out;
  }
  void Run(float seconds) {
    // Adding 0.5 rounds to the nearest frame instead of cutting down: 0.25 s gives 15.5, so 15
    // frames.
    for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) scene.Tick(1.0f / 60.0f);
  }
  Module* core;
};

TEST_F(GarageUiTest, SlotsFetchTheirOwnImage) {
  for (int n : {0, 24, 69}) {
    ASSERT_NE(Img(n), nullptr);
    EXPECT_EQ(Img(n)->gameObject(), S(n)->gameObject());
  }
}

TEST_F(GarageUiTest, ABlockPulsesExactlyTheCellsTheCoreOpensAndComesBack) {
  Img(0)->color = Color{0.2f, 0.9f, 0.4f, 0.0f};  // the first cell's colour is the pulse's base
  Module* block = MakeModule(MountType::Middle);
  manager->HighlightCompatible(block);
  // The core covers 24 and 25, so a block may go left on 23, right on 26 or below on 14 and 15; 34
  // and 35 above it stay closed.
  EXPECT_EQ(Pulsing(), (std::vector<int>{14, 15, 23, 26}));
  EXPECT_EQ(manager->slotCanvas->sortingOrder, 0) << "blocks do not raise the cells";

  // Alpha climbs from 0 to 0.5 in half a second and falls back in the next half, so 0.5 s lands on
  // the peak, 1.0 s on clear and 1.25 s midway through the next rise.
  Run(0.5f);
  EXPECT_NEAR(Img(23)->color.a, 0.5f, 0.02f);
  EXPECT_NEAR(Img(23)->color.r, 0.2f, 1e-4f) << "rgb comes from the first cell";
  EXPECT_NEAR(Img(23)->color.g, 0.9f, 1e-4f);
  EXPECT_FLOAT_EQ(Img(33)->color.a, 0.0f) << "an incompatible cell stays clear";
  Run(0.5f);
  EXPECT_NEAR(Img(23)->color.a, 0.0f, 0.02f) << "yoyo: back to clear";
  Run(0.25f);
  EXPECT_GT(Img(23)->color.a, 0.05f) << "and on again: the loop is endless";

  manager->StopHighlight();
  EXPECT_TRUE(Pulsing().empty());
  // The stop comes in the middle of a rise, so alpha has to be reset to 0; the base colour taken
  // from the first cell stays in rgb.
  for (int n : {14, 15, 23, 26}) {
    EXPECT_FLOAT_EQ(Img(n)->color.a, 0.0f);
    EXPECT_NEAR(Img(n)->color.b, 0.4f, 1e-4f);
  }
  Run(0.5f);
  EXPECT_FLOAT_EQ(Img(23)->color.a, 0.0f) << "nothing keeps writing after the stop";
}

TEST_F(GarageUiTest, WheelsAndSideModulesRaiseTheCellsAboveTheBlocks) {
  ASSERT_TRUE(Place(MountType::Middle, 23));
  ASSERT_TRUE(Place(MountType::Middle, 14));
  struct Case {
    MountType type;
    Vector2Int size;
    int sortingOrder;
    std::vector<int> pulsing;
  };
  // With blocks on 23 and 14, a side module fits either one. A top fits only 33, since the cell
  // above 14 belongs to the core. A second core lights nothing although free cells carry the Core
  // bit, and None fits nowhere.
  const Case cases[] = {
      {MountType::Wheel, {1, 1}, 2, {14}},  // on 23 the core beside it lacks Wheel
      {MountType::Side, {1, 1}, 2, {14, 23}}, {MountType::Top, {1, 1}, 0, {33}},
      {MountType::Core, {2, 1}, 0, {}},       {MountType::None, {1, 1}, 0, {}},
  };
  for (const Case& c : cases) {
    // The module is made without being placed, so one case leaves no piece on the grid for the
    // next.
    Module* m = MakeModule(c.type, c.size);
    manager->HighlightCompatible(m);
    EXPECT_EQ(manager->slotCanvas->sortingOrder, c.sortingOrder) << Bits(c.type);
    EXPECT_EQ(Pulsing(), c.pulsing) << Bits(c.type);
    manager->StopHighlight();
    EXPECT_EQ(manager->slotCanvas->sortingOrder, 0);
    EXPECT_TRUE(Pulsing().empty());
  }
}

TEST_F(GarageUiTest, TheDisconnectedTintIsTheImageColour) {
  Module* link = Place(MountType::Middle, 23);
  Module* far = Place(MountType::Middle, 22);
  Module* wheel = Place(MountType::Wheel, 22);
  ASSERT_TRUE(link && far && wheel);
  EndFrame();
  Image* farImg = far->imgVisual.Get();
  ASSERT_NE(farImg, nullptr);
  EXPECT_EQ(farImg, far->imgFunctional.Get()) << "the visual image defaults to the functional one";
  EXPECT_TRUE(SameColor(farImg->color, Color::White()));

  Eject(link);
  EXPECT_TRUE(SameColor(farImg->color, manager->disconnectedColor));
  // The wheel is tinted along with the block on its slot, so slot 22 recolours both of its
  // modules.
  EXPECT_TRUE(SameColor(wheel->imgVisual->color, manager->disconnectedColor));
  EXPECT_TRUE(SameColor(core->imgVisual->color, Color::White())) << "the core is never tinted";

  // Ejecting leaves the module alive and slot 23 still open beside the core, so the same link can
  // be dropped back to rejoin the chain.
  ASSERT_TRUE(Drop(23, link));
  EndFrame();  // insertion recolours at the end of the frame
  EXPECT_TRUE(SameColor(farImg->color, Color::White()));
  EXPECT_TRUE(SameColor(wheel->imgVisual->color, Color::White()));
}

TEST_F(GarageUiTest, ADragTurnsEveryOtherModuleOffAsAPointerTarget) {
  Module* a = Place(MountType::Middle, 23);
  Module* b = Place(MountType::Middle, 14);
  ASSERT_TRUE(a && b);
  // With no module to exclude, this turns the core off too, not just the blocks.
  manager->ModulesSelectableOff();
  for (Module* m : {core, a, b}) EXPECT_FALSE(m->imgFunctional->raycastTarget);
  manager->ModulesSelectableOn(a);
  EXPECT_FALSE(a->imgFunctional->raycastTarget) << "the excluded module stays off";
  EXPECT_TRUE(b->imgFunctional->raycastTarget);
  EXPECT_TRUE(core->imgFunctional->raycastTarget);
}

TEST_F(GarageUiTest, WheelsDrawBelowTheRestAndADraggedModuleAboveAll) {
  Module* block = Place(MountType::Middle, 14);
  Module* wheel = Place(MountType::Wheel, 14);
  ASSERT_TRUE(block && wheel);
  // A position away from its slot makes a lost world position visible when ShowInFront changes the
  // parent.
  wheel->transform()->SetPosition({120, 40, 0});
  sorter->SortInHeirarchy(wheel);
  sorter->SortInHeirarchy(block);
  EXPECT_EQ(wheel->transform()->Parent(), sorter->middleParent.Get());
  EXPECT_EQ(block->transform()->Parent(), sorter->frontParent.Get());
  EXPECT_EQ(sorter->GetModuleParent(wheel), sorter->middleParent.Get());
  const Vector3 before = wheel->transform()->Position();
  sorter->ShowInFront(wheel);
  EXPECT_EQ(wheel->transform()->Parent(), sorter->transform());
  // Being last among the sorter's children puts it after both layers, and later siblings draw on
  // top.
  EXPECT_EQ(wheel->transform()->GetSiblingIndex(),
            static_cast<int>(sorter->transform()->Children().size()) - 1);
  EXPECT_NEAR(glm::distance(wheel->transform()->Position(), before), 0.0f, 1e-4f);
}

}  // namespace
