/*
 * Checks the triangles an Image in Filled mode produces by their total area and bounding box
 * rather than by exact vertices. BuildGeometry fills a flat list of points, three per triangle,
 * which Area and Bounds reduce to comparable numbers. No canvas or scene is set up, because the
 * image is given its rectangle directly.
 */
#include <algorithm>
#include <vector>

#include "UiFixture.h"

namespace scrap::test {

namespace {
// Half the cross product of two edges, made absolute so that winding does not matter. Overlapping
// triangles would count twice, and an empty list gives 0.
float Area(const std::vector<Vector2>& tris) {
  float area = 0;
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    Vector2 a = tris[i + 1] - tris[i], b = tris[i + 2] - tris[i];
    area += std::abs(a.x * b.y - a.y * b.x) * 0.5f;
  }
  return area;
}
UiRect Bounds(const std::vector<Vector2>& tris) {
  Vector2 lo(1e9f), hi(-1e9f);
  for (Vector2 p : tris) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo, hi - lo};
}
}  // namespace

TEST(ImageFill, GeometryCoversTheFilledPart) {
  struct Case {
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    float area;  // of a 200 x 100 rectangle at (0, 0)
    UiRect bounds;
  };
  // Clockwise from origin 2, the top, half a turn covers the right half: area 10000, box from
  // (100, 0) sized 100 x 100.
  const Case cases[] = {
      {FillMethod::Horizontal, 0, true, 0.25f, 5000, {{0, 0}, {50, 100}}},
      {FillMethod::Horizontal, 1, true, 0.25f, 5000, {{150, 0}, {50, 100}}},
      {FillMethod::Vertical, 0, true, 0.3f, 6000, {{0, 0}, {200, 30}}},
      {FillMethod::Vertical, 1, true, 0.3f, 6000, {{0, 70}, {200, 30}}},
      // From the bottom, clockwise: the first quarter turn sweeps the lower left quarter.
      {FillMethod::Radial360, 0, true, 0.25f, 5000, {{0, 0}, {100, 50}}},
      {FillMethod::Radial360, 0, false, 0.25f, 5000, {{100, 0}, {100, 50}}},
      {FillMethod::Radial360, 2, true, 0.5f, 10000, {{100, 0}, {100, 100}}},
      {FillMethod::Radial360, 3, true, 0.5f, 10000, {{0, 50}, {200, 50}}},
      {FillMethod::Radial360, 1, true, 1.0f, 20000, {{0, 0}, {200, 100}}},
      {FillMethod::Radial360, 1, true, 0.0f, 0, {{0, 0}, {0, 0}}},
      {FillMethod::Horizontal, 0, true, 1.7f, 20000, {{0, 0}, {200, 100}}},  // clamped
  };
  UiRect rect{{0, 0}, {200, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.method) << " origin " << c.origin
                                    << " amount " << c.amount << " cw " << c.clockwise);
    Image img;
    img.type = ImageType::Filled;
    img.fillMethod = c.method;
    img.fillOrigin = c.origin;
    img.fillClockwise = c.clockwise;
    img.fillAmount = c.amount;
    std::vector<Vector2> tris;
    img.BuildGeometry(rect, tris);
    EXPECT_NEAR(Area(tris), c.area, 0.5f);
    // An empty list would leave Bounds with its inverted start values, 1e9 and -1e9, so the box is
    // compared only where some area is expected.
    if (c.area > 0) {
      UiRect b = Bounds(tris);
      ExpectNear2(b.min, c.bounds.min, 0.01f);
      ExpectNear2(b.size, c.bounds.size, 0.01f);
    }
  }
}

TEST(ImageFill, RadialAreaGrowsWithTheAmount) {
  Image img;
  img.type = ImageType::Filled;
  float previous = 0;
  for (int i = 1; i <= 20; ++i) {
    img.fillAmount = i / 20.0f;
    std::vector<Vector2> tris;
    img.BuildGeometry({{0, 0}, {120, 80}}, tris);
    float area = Area(tris);
    // Growth is strict from 0, so even the first step, 0.05, must cover something; that is why the
    // loop starts at 1.
    EXPECT_GT(area, previous);
    previous = area;
  }
  EXPECT_NEAR(previous, 120 * 80, 0.5f);
}

}  // namespace scrap::test
