// Where the tour card goes: right of the target, below it, above it or centred.
#include "widgets/tutorial/tutorial_overlay.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace korvi {
namespace {

QRectF edges(double left, double top, double right, double bottom) {
  return QRectF(QPointF(left, top), QPointF(right, bottom));
}

struct PlacementCase {
  const char* name;
  QSizeF overlay;
  std::optional<QRectF> target;
  double naturalHeight;
  QRectF expected;
};

// Test listings name a case, not its bytes.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class CardPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(CardPlacement, FollowsTheFirstRuleWithRoom) {
  const PlacementCase& c = GetParam();
  double askedWidth = -1;
  const QRectF placed = TutorialOverlayState::positionCard(c.overlay, c.target, [&](double w) {
    askedWidth = w;
    return c.naturalHeight;
  });
  EXPECT_EQ(askedWidth, c.expected.width());
  EXPECT_DOUBLE_EQ(placed.left(), c.expected.left());
  EXPECT_DOUBLE_EQ(placed.top(), c.expected.top());
  EXPECT_DOUBLE_EQ(placed.width(), c.expected.width());
  EXPECT_DOUBLE_EQ(placed.height(), c.expected.height());
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CardPlacement,
    ::testing::Values(
        // A palette column below a toolbar: 763 px to its right, the card stands
        // there, as tall as the overlay allows (668).
        PlacementCase{"ColumnAtTheLeft", {1000, 700}, edges(-5, 51, 205, 705), 2000,
                      {221, 51, 380, 668}},
        PlacementCase{"ExactlyCardWidthPlus32ToTheRight", {1000, 700}, edges(300, 100, 588, 300),
                      300, {604, 100, 380, 300}},
        PlacementCase{"OnePixelLessGoesBelow", {1000, 700}, edges(300, 100, 589, 300), 300,
                      {300, 316, 380, 300}},
        // The top edge of a card on the right stays within 16 .. (H - 16) * 0.45.
        PlacementCase{"RightTopEdgeClamped", {1000, 700}, edges(0, 600, 200, 650), 100,
                      {216, 307.8, 380, 100}},
        PlacementCase{"Exactly180BelowAndLimitedToIt", {1000, 700}, edges(700, 100, 990, 488),
                      300, {604, 504, 380, 180}},
        PlacementCase{"179BelowGoesAbove", {1000, 700}, edges(700, 300, 990, 489), 300,
                      {604, 16, 380, 268}},
        PlacementCase{"ToolbarGroupTopRight", {1000, 700}, edges(700, 5, 995, 51), 300,
                      {604, 67, 380, 300}},
        PlacementCase{"BelowNeverLeftOf16", {1000, 700}, edges(-5, 5, 700, 51), 300,
                      {16, 67, 380, 300}},
        // The canvas step: no room right, below or above the canvas.
        PlacementCase{"CanvasCentred", {1000, 700}, edges(195, 51, 1005, 705), 300,
                      {310, 200, 380, 300}},
        PlacementCase{"NoTargetCentred", {1000, 700}, std::nullopt, 300, {310, 200, 380, 300}},
        PlacementCase{"Width400", {400, 700}, std::nullopt, 200, {16, 250, 368, 200}},
        PlacementCase{"Width32", {32, 700}, std::nullopt, 200, {16, 250, 0, 200}},
        PlacementCase{"Width20", {20, 700}, std::nullopt, 200, {10, 250, 0, 200}},
        // From 52 px up the margins stay 16: the height limit is H - 32.
        PlacementCase{"Low52", {1000, 52}, std::nullopt, 300, {310, 16, 380, 20}},
        PlacementCase{"Low56", {1000, 56}, std::nullopt, 300, {310, 16, 380, 24}},
        PlacementCase{"Low63RightOfTarget", {1000, 63}, edges(-5, 5, 205, 45), 300,
                      {221, 16, 380, 31}},
        // Below 52 px the margins shrink with the height (16 * H / 52), so that a
        // card still shows, and scrolls.
        PlacementCase{"Low40", {1000, 40}, std::nullopt, 300,
                      {310, 160.0 / 13, 380, 40 - 320.0 / 13}},
        PlacementCase{"Low40RightOfTarget", {1000, 40}, edges(-5, 5, 205, 45), 300,
                      {221, 10.8, 380, 40 - 320.0 / 13}},
        PlacementCase{"Zero", {0, 0}, std::nullopt, 300, {0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvi
