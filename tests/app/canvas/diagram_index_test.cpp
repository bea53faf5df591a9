// The index of diagram rectangles the canvas asks which diagrams lie in an
// area and how far the document reaches: it answers as walking every
// rectangle would.
#include "widgets/canvas/diagram_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

namespace korvi {
namespace {

std::vector<std::uint32_t> walkAll(const std::vector<QRectF>& rects, const QRectF& area) {
  std::vector<std::uint32_t> found;
  for (std::uint32_t i = 0; i < rects.size(); ++i)
    if (rects[i].intersects(area)) found.push_back(i);
  return found;
}

std::vector<std::uint32_t> sorted(std::vector<std::uint32_t> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Rectangles on both sides of the origin and of cell edges, one far away, one
// spanning a large part of the canvas, one without a finite place, one empty.
std::vector<QRectF> document() {
  std::mt19937 random(7);
  const auto between = [&](double low, double high) {
    return low + (high - low) * (double(random()) / double(std::mt19937::max()));
  };
  std::vector<QRectF> rects;
  for (int i = 0; i < 400; ++i)
    rects.emplace_back(between(-5000, 5000), between(-5000, 5000), between(20, 1500), between(20, 3000));
  rects.emplace_back(1024, 1024, 848, 100);  // on a cell's corner
  rects.emplace_back(1e9, -1e9, 848, 100);
  rects.emplace_back(-40000, 100, 80000, 60000);
  rects.emplace_back(std::numeric_limits<double>::infinity(), 0, 848, 100);
  rects.emplace_back(300, 300, 0, 0);
  return rects;
}

TEST(DiagramIndex, FindsWhatWalkingEveryRectangleFinds) {
  const std::vector<QRectF> rects = document();
  DiagramIndex index;
  index.reset(rects);
  const QRectF areas[] = {
      {0, 0, 1000, 600},        {-2500, -1500, 5000, 3000}, {-1023.5, -1.5, 3, 3},
      {1023, 1023, 2, 2},       {1e9 - 10, -1e9 + 10, 5, 5}, {-1e7, -1e7, 2e7, 2e7},
      {90000, 90000, 100, 100}, {-4000, 70000, 500, 500},  {299, 299, 2, 2},
  };
  for (const QRectF& area : areas) {
    // Each once: a rectangle over several cells is not found twice.
    EXPECT_EQ(sorted(index.intersecting(area)), walkAll(rects, area)) << area.x() << ", " << area.y();
  }
}

TEST(DiagramIndex, FarthestEdgesSkipWhatIsNotCounted) {
  DiagramIndex index;
  index.reset({{0, 0, 100, 50}, {200, 10, 50, 400}, {20, 30, 600, 20}, {-50, 900, 10, 10}});
  const auto all = [](std::uint32_t) { return true; };
  EXPECT_DOUBLE_EQ(index.farthestRight(0, all), 620);
  EXPECT_DOUBLE_EQ(index.farthestBottom(0, all), 910);
  const auto notFirstTwoFarthest = [](std::uint32_t i) { return i != 2 && i != 1; };
  EXPECT_DOUBLE_EQ(index.farthestRight(0, notFirstTwoFarthest), 100);
  const auto notLowest = [](std::uint32_t i) { return i != 3; };
  EXPECT_DOUBLE_EQ(index.farthestBottom(0, notLowest), 410);
  // Nothing past the floor: the floor.
  EXPECT_DOUBLE_EQ(index.farthestRight(1000, all), 1000);
  EXPECT_DOUBLE_EQ(index.farthestBottom(0, [](std::uint32_t) { return false; }), 0);
  index.reset({});
  EXPECT_TRUE(index.intersecting(QRectF(0, 0, 10, 10)).empty());

  // Skipping thousands of the farthest (a stack of built frames) still finds the next.
  std::vector<QRectF> row;
  for (int i = 0; i < 6000; ++i) row.emplace_back(i * 10.0, i * 20.0, 100, 50);
  index.reset(row);
  const auto notTheLast5000 = [](std::uint32_t i) { return i < 1000; };
  EXPECT_DOUBLE_EQ(index.farthestRight(0, notTheLast5000), 999 * 10 + 100);
  EXPECT_DOUBLE_EQ(index.farthestBottom(0, notTheLast5000), 999 * 20 + 50);
}

}  // namespace
}  // namespace korvi
