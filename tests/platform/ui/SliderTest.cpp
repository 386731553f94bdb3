/*
 * Drives a slider through simulated taps and drags and through SetValue, then checks its value,
 * what its listener heard and the anchors of its fill and handle. The constructor builds the
 * control and runs one frame before a test touches it. Finger positions are fractions of the track
 * that At turns into screen points, and pointer input is followed by further frames before its
 * result is read.
 */
#include <limits>
#include <vector>

#include "UiFixture.h"

namespace scrap::test {

// A 0..10 slider 800 wide centred on the screen (x 140 to 940), with a fill and a handle.
class SliderTest : public UiFixture {
 protected:
  SliderTest() {
    GameObject* canvas = MakeCanvas("Canvas");
    Image* back = MakeImage("Slider", canvas, 100);
    back->gameObject()->GetComponent<RectTransform>()->SetSizeDelta({800, 60});
    fill = MakeRect("Fill", back->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0})
               ->GetComponent<RectTransform>();
    // Both x anchors are equal, so the width of 40 comes from the size delta alone and stays the
    // same as the anchors move together.
    handle = MakeRect("Handle", back->gameObject(), {0, 0}, {0, 1}, {0.5f, 0.5f}, {40, 0})
                 ->GetComponent<RectTransform>();
    slider = back->gameObject()->AddComponent<Slider>();
    slider->maxValue = 10;
    slider->fillRect = fill;
    slider->handleRect = handle;
    slider->AddListener([this](float v) { heard.push_back(v); });
    Frame();
  }
  // At(0.25f) is x 340. Fractions outside 0 to 1 give points beyond the ends, such as 1060 for
  // 1.15.
  Vector2 At(float fraction) { return {140 + 800 * fraction, 960}; }
  void DragTo(float from, float to) {
    UiTestDriver::Get(scene).DragBetween(At(from), At(to));
    for (int i = 0; i < 12; ++i) Frame();
  }
  Slider* slider = nullptr;
  RectTransform* fill = nullptr;
  RectTransform* handle = nullptr;
  std::vector<float> heard;
};

TEST_F(SliderTest, APressOrADragSetsTheValueWhereTheFingerIsAndFillAndHandleFollow) {
  UiTestDriver::Get(scene).TapAt(At(0.25f));
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_NEAR(slider->Value(), 2.5f, 1e-3f);
  DragTo(0.25f, 0.75f);
  EXPECT_NEAR(slider->Value(), 7.5f, 1e-3f);
  EXPECT_NEAR(fill->AnchorMax().x, 0.75f, 1e-4f);
  EXPECT_FLOAT_EQ(fill->AnchorMin().x, 0.0f);
  EXPECT_NEAR(handle->AnchorMin().x, 0.75f, 1e-4f);
  EXPECT_NEAR(handle->AnchorMax().x, 0.75f, 1e-4f);
  ASSERT_FALSE(heard.empty());
  EXPECT_FLOAT_EQ(heard.back(), slider->Value());
  // Past either end the value stops at the limit, and the finger may leave the control.
  DragTo(0.5f, 1.15f);
  EXPECT_FLOAT_EQ(slider->Value(), 10.0f);
  DragTo(0.5f, -0.15f);
  EXPECT_FLOAT_EQ(slider->Value(), 0.0f);
}

TEST_F(SliderTest, ValuesAreClampedSnappedAndReportedOnlyWhenTheyChange) {
  struct Case {
    bool whole;
    float set, expected;
  };
  for (Case c : {Case{false, 3.3f, 3.3f}, Case{false, -4, 0}, Case{false, 12, 10},
                 Case{true, 3.4f, 3}, Case{true, 3.6f, 4}, Case{true, 99, 10}}) {
    slider->wholeNumbers = c.whole;
    // No case expects 5.5 or either whole number beside it, so the next call is a real change. The
    // clear drops this step's own report.
    slider->SetValue(5.5f);
    heard.clear();
    slider->SetValue(c.set);
    EXPECT_FLOAT_EQ(slider->Value(), c.expected) << c.set;
    slider->SetValue(c.set);
    EXPECT_EQ(heard.size(), 1u) << "the same value again is no change";
  }
  // The value is 10 after the last case, so reading 0 shows that NaN moved it and was not just
  // ignored.
  slider->SetValue(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(slider->Value(), 0.0f) << "a value that is no number reads as the minimum";
}

TEST_F(SliderTest, AnInactiveSliderOrOneUnderANonInteractableGroupIgnoresTheFinger) {
  slider->SetValue(5);
  slider->interactable = false;
  DragTo(0.5f, 0.9f);
  EXPECT_FLOAT_EQ(slider->Value(), 5.0f);
  // Restoring the slider's own flag leaves only the group on its parent, the canvas, to block the
  // second drag, which would otherwise end at 9.
  slider->interactable = true;
  slider->transform()->Parent()->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
  DragTo(0.5f, 0.9f);
  EXPECT_FLOAT_EQ(slider->Value(), 5.0f);
}

}  // namespace scrap::test
