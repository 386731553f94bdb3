/*
 * Checks how the garage marks modules that no longer reach the core, and how the start gives them
 * back. Tests lay modules around a two-cell core on cells 24 and 25, eject or drop one, then look
 * at the tint and at disconnectedSlots. An ejection recolours at once, while an insertion waits
 * for EndFrame. DisconnectedCheck empties the cut-off slots and returns true once, and returns
 * false when nothing is cut off.
 */
#include <gtest/gtest.h>

#include "GarageFixture.h"

using namespace scrap;
using scrap::test::GarageFixture;

namespace {

class ConnectivityTest : public ::testing::Test, public GarageFixture {
 protected:
  ConnectivityTest() { core = Place(MountType::Core, 24, {2, 1}); }
  bool Tinted(const Module* m) { return !SameColor(m->VisualColor(), Color::White()); }
  Module* core;
};

TEST_F(ConnectivityTest, RemovingTheLinkTintsTheChainAndStartReturnsIt) {
  // Blocks go outwards from the core, since a cell takes a block only after a neighbour has opened
  // it: the core opens 23, 23 opens 22, 22 opens 21.
  Module* link = Place(MountType::Middle, 23);
  Module* b = Place(MountType::Middle, 22);
  Module* c = Place(MountType::Middle, 21);
  Module* wheel = Place(MountType::Wheel, 22);  // both sides are blocks carrying Wheel
  Module* top = Place(MountType::Top, 32);
  ASSERT_TRUE(link && b && c && wheel && top);
  EndFrame();
  EXPECT_TRUE(manager->disconnectedSlots.empty());
  EXPECT_FALSE(manager->DisconnectedCheck());

  Eject(link);  // the drag takes it off: the rest hangs in the air
  for (Module* m : {b, c, wheel, top}) EXPECT_TRUE(Tinted(m));
  // Four modules are tinted but only slots 22, 21 and 32 are listed, because the wheel shares slot
  // 22 with its block.
  EXPECT_EQ(manager->disconnectedSlots.size(), 3u);

  // The refs are taken while the modules still exist; after EndFrame they tell whether the modules
  // are gone, which raw pointers can't.
  Ref<Module> refB(b), refWheel(wheel);
  EXPECT_TRUE(manager->DisconnectedCheck()) << "the start is refused once";
  EXPECT_EQ(S(22)->moduleInserted.Get(), nullptr);
  EXPECT_EQ(S(22)->sideModuleInserted.Get(), nullptr) << "the wheel goes with its block";
  EXPECT_EQ(S(32)->moduleInserted.Get(), nullptr);
  EndFrame();
  EXPECT_FALSE(refB);
  EXPECT_FALSE(refWheel);
  EXPECT_FALSE(manager->DisconnectedCheck()) << "the next press starts";
}

TEST_F(ConnectivityTest, TopPieceAboveARemovedBlockStaysAndIsTinted) {
  Module* block = Place(MountType::Middle, 23);
  Module* top = Place(MountType::Top, 33);
  ASSERT_TRUE(block && top);
  Eject(block);
  EXPECT_EQ(S(33)->moduleInserted.Get(), top);
  EXPECT_TRUE(Tinted(top));
}

TEST_F(ConnectivityTest, SideModuleOnAFreedCellIsNeitherTintedNorReturned) {
  Module* block = Place(MountType::Middle, 23);
  Module* side = Place(MountType::Side, 23);
  ASSERT_TRUE(block && side);
  Eject(block);
  EXPECT_FALSE(Tinted(side));
  EXPECT_FALSE(manager->DisconnectedCheck());
  EXPECT_EQ(S(23)->sideModuleInserted.Get(), side);
}

TEST_F(ConnectivityTest, InsertionRecoloursAtTheEndOfTheFrame) {
  Module* b = Place(MountType::Middle, 23);
  Module* lone = MakeModule(MountType::Middle);
  // Cell 28 touches neither the core nor a block, so nothing has opened it; setting the Middle bit
  // by hand lets the drop through.
  S(28)->typesPlaceable |= Bits(MountType::Middle);
  ASSERT_TRUE(Drop(28, lone));
  EXPECT_FALSE(Tinted(lone)) << "not before the end of the frame";
  EndFrame();
  EXPECT_TRUE(Tinted(lone));
  EXPECT_FALSE(Tinted(b));
}

TEST_F(ConnectivityTest, WithoutACoreNothingIsTintedOrReturned) {
  Module* b = Place(MountType::Middle, 23);
  Place(MountType::Middle, 22);
  EndFrame();
  Eject(core);  // the player is dragging the core: no test runs for its ejection
  manager->ConnectivityTest();
  EXPECT_FALSE(Tinted(b));
  EXPECT_TRUE(manager->disconnectedSlots.empty());
  EXPECT_FALSE(manager->DisconnectedCheck());
  EXPECT_EQ(S(23)->moduleInserted.Get(), b);
}

}  // namespace
