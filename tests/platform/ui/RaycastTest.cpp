#include "UiFixture.h"

namespace scrap::test {

class RaycastTest : public UiFixture {};

TEST_F(RaycastTest, TopmostBySortingOrderThenLaterSibling) {
  GameObject* low = MakeCanvas("Low", 0);
  GameObject* high = MakeCanvas("High", 5);
  Image* lowBack = MakeImage("LowBack", low, 400);
  Image* lowFront = MakeImage("LowFront", low, 200);
  Image* highImage = MakeImage("HighImage", high, 100);
  Vector2 center{540, 960};

  EXPECT_EQ(Canvases().Raycast(center), highImage->gameObject());
  // Outside the high canvas's image, the later sibling of the low canvas is on top.
  EXPECT_EQ(Canvases().Raycast(center + Vector2(80, 0)), lowFront->gameObject());
  EXPECT_EQ(Canvases().Raycast(center + Vector2(150, 0)), lowBack->gameObject());
  EXPECT_EQ(Canvases().Raycast(center + Vector2(300, 0)), nullptr);

  low->GetComponent<Canvas>()->sortingOrder = 9;
  EXPECT_EQ(Canvases().Raycast(center), lowFront->gameObject());
  lowFront->transform()->SetAsFirstSibling();
  EXPECT_EQ(Canvases().Raycast(center), lowBack->gameObject());
}

TEST_F(RaycastTest, NestedCanvasWithOverrideSortingFormsItsOwnLayer) {
  GameObject* garage = MakeCanvas("Garage", 0);
  GameObject* modules = MakeCanvas("Modules", 1);
  GameObject* slotsObject = MakeRect("Slots", garage, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
  Canvas* slots = slotsObject->AddComponent<Canvas>();
  Image* slot = MakeImage("Slot", slotsObject, 100);
  Image* module = MakeImage("Module", modules, 100);
  Vector2 center{540, 960};
  EXPECT_FALSE(slots->IsRootCanvas());
  EXPECT_EQ(Canvases().Raycast(center), module->gameObject());
  // Raising the slot canvas while a wheel is dragged shows the cells above the modules.
  slots->overrideSorting = true;
  slots->sortingOrder = 2;
  EXPECT_EQ(Canvases().Raycast(center), slot->gameObject());
  slots->sortingOrder = 0;
  EXPECT_EQ(Canvases().Raycast(center), module->gameObject());
  // Switching the outer canvas off hides the nested one too; it never becomes a root.
  modules->SetActive(false);
  garage->GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_EQ(Canvases().Raycast(center), nullptr);
  EXPECT_FALSE(slots->IsRootCanvas());
}

TEST_F(RaycastTest, WhatLetsThePointerThrough) {
  GameObject* below = MakeCanvas("Below", 0);
  GameObject* above = MakeCanvas("Above", 1);
  Image* target = MakeImage("Target", below, 300);
  GameObject* window = MakeRect("Window", above, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
  auto* group = window->AddComponent<CanvasGroup>();
  Image* tint = MakeImage("Tint", window, 1000, Vector2(0), Color(0, 0, 0, 0));
  Vector2 center{540, 960};

  // A transparent image still takes the pointer.
  EXPECT_EQ(Canvases().Raycast(center), tint->gameObject());
  group->blocksRaycasts = false;
  EXPECT_EQ(Canvases().Raycast(center), target->gameObject());
  group->blocksRaycasts = true;
  group->alpha = 0;  // invisible but still blocking, as a fading window is
  EXPECT_EQ(Canvases().Raycast(center), tint->gameObject());
  tint->raycastTarget = false;
  EXPECT_EQ(Canvases().Raycast(center), target->gameObject());
  tint->raycastTarget = true;
  tint->SetEnabled(false);
  EXPECT_EQ(Canvases().Raycast(center), target->gameObject());
  tint->SetEnabled(true);
  window->SetActive(false);
  EXPECT_EQ(Canvases().Raycast(center), target->gameObject());
  window->SetActive(true);
  above->GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_EQ(Canvases().Raycast(center), target->gameObject());
}

TEST_F(RaycastTest, IsPointerOverUIFollowsThePointer) {
  GameObject* canvas = MakeCanvas("Canvas");
  MakeImage("Button", canvas, 200, {0, -700});
  Pointer(PointerPhase::Down, {540, 960});
  Frame();
  EXPECT_FALSE(Events().IsPointerOverUI());
  Pointer(PointerPhase::Move, {540, 260});
  Frame();
  EXPECT_TRUE(Events().IsPointerOverUI());
  EXPECT_TRUE(EventSystem::PointerOverUI());
  EXPECT_TRUE(Events().IsPointerOverUI(0));
  EXPECT_FALSE(Events().IsPointerOverUI(1));
  Pointer(PointerPhase::Up, {540, 260});
  Frame();
  EXPECT_TRUE(Events().IsPointerOverUI());  // the frame the finger lifts
  Frame();
  EXPECT_FALSE(Events().IsPointerOverUI());  // then the finger is gone
  Pointer(PointerPhase::Move, {540, 260}, -1);
  Frame();
  Frame();
  EXPECT_TRUE(Events().IsPointerOverUI());  // the mouse stays where it was
}

}  // namespace scrap::test

namespace scrap::test {

TEST(EventSystemAlone, WorksInASceneWithoutCanvases) {
  Scene scene;
  EXPECT_FALSE(EventSystem::PointerOverUI());  // adds the event system (and its canvas system)
  scene.GetInput().QueuePointer({0, PointerPhase::Down, {10, 10}});
  scene.GetInput().QueuePointer({0, PointerPhase::Move, {300, 10}});
  scene.GetInput().QueuePointer({0, PointerPhase::Up, {300, 10}});
  scene.Tick(1.0f / 60.0f);
  EXPECT_FALSE(EventSystem::PointerOverUI());
  EXPECT_EQ(EventSystem::ObjectUnderPointer({10, 10}), nullptr);
}

}  // namespace scrap::test
