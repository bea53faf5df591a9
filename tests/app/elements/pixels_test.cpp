#include "fixture.h"
#include "render.h"

#include "services/export_flag.h"
#include "widgets/elements/alternative_widget.h"
#include "widgets/elements/element_renderer.h"

#include <gtest/gtest.h>

namespace korvi {
namespace {

using namespace korvi::testing;
using Type = KorviElementType;

constexpr QRgb kBlue = 0xFF1565C0;
constexpr QRgb kWhite = 0xFFFFFFFF;

class Pixels : public ::testing::Test {
 protected:
  QImage render(std::vector<ElementPtr> elements, double ratio, double width = 300) {
    frames.load({diagramOf(std::move(elements), width)});
    return renderItem(frames.list(0), ratio);
  }
  ProviderScope scope{fakePlatform()};
  Frames frames{scope};
};

TEST_F(Pixels, StackedBoxesShareOneBlueLine) {
  // At a ratio of 2 the 1 px line on the shared outline y = 30 fills device rows 59 and 60.
  const QImage image = render({block(Type::instruction, "a"), block(Type::instruction, "b")}, 2);
  ASSERT_EQ(image.size(), QSize(600, 120));
  for (int x : {100, 400, 590}) {
    EXPECT_EQ(image.pixel(x, 59), kBlue) << x;
    EXPECT_EQ(image.pixel(x, 60), kBlue) << x;
    EXPECT_EQ(image.pixel(x, 57), kWhite) << x;
    EXPECT_EQ(image.pixel(x, 62), kWhite) << x;
  }
  // The outer outline: half of it lies inside the picture.
  EXPECT_EQ(image.pixel(300, 0), kBlue);
  EXPECT_EQ(image.pixel(300, 1), kWhite);
  EXPECT_EQ(image.pixel(0, 30), kBlue);
  EXPECT_EQ(image.pixel(599, 90), kBlue);
}

TEST_F(Pixels, FunctionCallBarsAreSolidBlue) {
  const QImage image = render({block(Type::functionCall, "f()")}, 1);
  // Bars cover 6.5 to 11.5 px in from either side.
  for (int x : {7, 10, 300 - 8, 300 - 11}) EXPECT_EQ(image.pixel(x, 15), kBlue) << x;
  for (int x : {5, 12, 300 - 13}) EXPECT_EQ(image.pixel(x, 15), kWhite) << x;
}

TEST_F(Pixels, EmptyBranchShowsItsDiagonalFromBottomLeftToTopRight) {
  // True branch box at (0, 42), 150 x 30; the diagonal runs inside its 1 px
  // border from (1 + 6, 43 + 22) to (1 + 142, 43 + 6).
  const QImage image = render({alternative("wenn")}, 2);
  const auto blueness = [&](QPointF at) {
    const QColor c = image.pixelColor(static_cast<int>(at.x() * 2), static_cast<int>(at.y() * 2));
    return c.blue() - c.red();
  };
  const QPointF from(7, 65), to(143, 49);
  for (double t : {0.1, 0.5, 0.9}) {
    const QPointF on = from + (to - from) * t;
    EXPECT_GT(blueness(on), 60) << t;
    EXPECT_EQ(blueness(on + QPointF(0, 6)), 0) << t;
  }
  // The other diagonal direction stays white.
  EXPECT_EQ(blueness(QPointF(20, 50)), 0);
  // The box's own border lies inside its outline: x in [0, 1].
  EXPECT_EQ(image.pixel(1, 2 * 57), kBlue);
}

TEST_F(Pixels, SplitHandleIsNotInCapturedImages) {
  // The handle sits on the apex (150, 42); while capturing it is hidden.
  const QImage shown = render({alternative("wenn")}, 1);
  exportingNotifier().set(true);
  const QImage captured = renderItem(frames.list(0), 1);
  exportingNotifier().set(false);
  EXPECT_NE(shown.pixel(150, 36), captured.pixel(150, 36));
  EXPECT_EQ(captured.pixel(146, 44), kWhite);
}

TEST_F(Pixels, SplitHandleShowsTheApexAndDiagonalsThroughItsFill) {
  // At a ratio of 4: the left diagonal passes (146, 40.88) inside the circle
  // round the apex (150, 42); (150, 36) lies inside it between the diagonals.
  const QImage image = render({alternative("wenn")}, 4);
  const QRgb onDiagonal = image.pixel(584, 163);
  const QRgb between = image.pixel(600, 144);
  EXPECT_LT(qRed(onDiagonal), 90) << std::hex << onDiagonal;
  EXPECT_GT(qRed(between), 150) << std::hex << between;
  EXPECT_LT(qRed(between), 235) << std::hex << between;  // the fill and shadow tint it
}

}  // namespace
}  // namespace korvi
