#include "fixture.h"
#include "render.h"

#include "services/export_flag.h"
#include "widgets/elements/alternative_widget.h"
#include "widgets/elements/element_renderer.h"

#include <gtest/gtest.h>

#include <QGraphicsScene>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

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

// How much block blue lies across a scan line, as runs of tinted device pixels:
// where each run's middle is and how much blue it holds, both in logical
// pixels. A 1 px line holds 1 wherever it falls on the device grid.
struct InkRun {
  double at;
  double ink;
};

std::vector<InkRun> inkAlong(const QImage& image, double ratio, Qt::Orientation scan, double across) {
  std::vector<InkRun> runs;
  const int fixed = static_cast<int>(std::floor(across * ratio));
  const int length = scan == Qt::Vertical ? image.height() : image.width();
  double ink = 0, weighted = 0;
  for (int i = 0; i <= length; ++i) {
    double share = 0;
    if (i < length) {
      const QRgb pixel = scan == Qt::Vertical ? image.pixel(fixed, i) : image.pixel(i, fixed);
      // From white (255) to the block blue's red channel (0x15).
      share = std::clamp((255.0 - qRed(pixel)) / (255.0 - 0x15), 0.0, 1.0);
    }
    if (share > 0.02) {
      ink += share;
      weighted += share * (i + 0.5);
    } else if (ink > 0) {
      runs.push_back({weighted / ink / ratio, ink / ratio});
      ink = weighted = 0;
    }
  }
  return runs;
}

// Every straight block line of an alternative, a loop and a function call
// holds its 1 px of blue at ratios 1, 2 and 3: the condition line under the
// header as much as the outline, where boxes overlap as where they do not.
TEST_F(Pixels, EveryBlockLineIsEquallyThick) {
  constexpr double kMargin = 4;  // room around the picture for the outer lines
  constexpr double kHeader = 0;  // the outline starts at the top of the list
  struct Scan {
    Qt::Orientation direction;
    double across;              // the fixed coordinate, logical
    std::vector<int> lines;     // which runs along the scan are straight lines
    std::vector<double> inks;   // their ink, in the same order
  };
  struct Case {
    const char* name;
    ElementPtr element;
    std::vector<Scan> scans;
  };
  // Empty texts draw no ink; the labels and diagonals of the header lie away
  // from the scans or are skipped by index.
  const Case cases[] = {
      {"alternative",
       alternative("", {block(Type::instruction, "")}, {block(Type::instruction, "")}),
       {// Down through the true side: top outline, left diagonal, condition line, bottom.
        {Qt::Vertical, 75, {0, 2, 3}, {1, 1, 1}},
        {Qt::Vertical, 225, {0, 2, 3}, {1, 1, 1}},
        // Across the header near its top: left edge, two diagonals, right edge.
        {Qt::Horizontal, kHeader + 4, {0, 3}, {1, 1}}}},
      // The body fills the loop's content, which starts half a line inside its
      // outline: where a body block's outline runs along the loop's (the right
      // side, and the bottom or top), the two lie half a pixel apart and hold
      // 1.5 together. Every other line holds 1.
      {"loop", block(Type::loopWhile, "", {block(Type::instruction, "")}),
       {// Top outline, the body's top outline, the bottom outline with the body's.
        {Qt::Vertical, 100, {0, 1, 2}, {1, 1, 1.5}},
        // Through the text part: the two sides.
        {Qt::Horizontal, 15, {0, 1}, {1, 1}},
        // Through the body row: left side, the body's left outline past the strip,
        // the right side with the body's.
        {Qt::Horizontal, 45, {0, 1, 2}, {1, 1, 1.5}}}},
      {"do-while loop", block(Type::loopDoWhile, "", {block(Type::instruction, "")}),
       {{Qt::Vertical, 100, {0, 1, 2}, {1.5, 1, 1}},
        {Qt::Horizontal, 15, {0, 1, 2}, {1, 1, 1.5}},
        {Qt::Horizontal, 45, {0, 1}, {1, 1}}}},
      {"function call", block(Type::functionCall, ""),
       {// Left outline, the two 5 px bars, right outline.
        {Qt::Horizontal, 15, {0, 1, 2, 3}, {1, 5, 5, 1}},
        {Qt::Vertical, 150, {0, 1}, {1, 1}}}},
  };
  exportingNotifier().set(true);  // as captured: no split handle
  for (const Case& c : cases) {
    frames.load({diagramOf({c.element}, 300)});
    ElementListWidget& list = frames.list(0);
    list.flushLayout();
    for (double ratio : {1.0, 2.0, 3.0}) {
      SCOPED_TRACE(std::string(c.name) + " at ratio " + std::to_string(ratio));
      const QSizeF size = list.size() + QSizeF(2 * kMargin, 2 * kMargin);
      QImage image(static_cast<int>(std::ceil(size.width() * ratio)),
                   static_cast<int>(std::ceil(size.height() * ratio)), QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::white);
      QGraphicsScene scene;
      scene.addItem(&list);
      {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        scene.render(&painter, QRectF(QPointF(), size * ratio),
                     QRectF(list.scenePos() - QPointF(kMargin, kMargin), size), Qt::IgnoreAspectRatio);
      }
      scene.removeItem(&list);
      for (const Scan& scan : c.scans) {
        const std::vector<InkRun> runs = inkAlong(image, ratio, scan.direction, scan.across + kMargin);
        std::string seen;
        for (const InkRun& run : runs) seen += " " + std::to_string(run.at - kMargin) + ":" + std::to_string(run.ink);
        SCOPED_TRACE((scan.direction == Qt::Vertical ? "down x = " : "across y = ") +
                     std::to_string(scan.across) + ", runs" + seen);
        for (std::size_t i = 0; i < scan.lines.size(); ++i) {
          const auto index = static_cast<std::size_t>(scan.lines[i]);
          ASSERT_LT(index, runs.size());
          EXPECT_NEAR(runs[index].ink, scan.inks[i], 0.12) << "line " << index;
        }
      }
    }
  }
  exportingNotifier().set(false);
}

}  // namespace
}  // namespace korvi
