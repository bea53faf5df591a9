/*
 * Tests the alternative block in two layers. First come the pure functions: header line packing
 * and growth, the cap at 400, the apex position and the width measures. Then comes the widget
 * inside a diagram loaded through the `Frames` fixture, where the tests check branch sizes,
 * placeholders and the header's growth. Further tests drive the split handle through the widget's
 * calls and through real pointer events, and check how the handle shares gestures with the views
 * around it. The last ones cover branch emphasis during palette drags and paste mode, the reduced
 * form at the deepest nesting, and hiding the handle while images are captured.
 */
#include "fixture.h"
#include "render.h"

#include "services/export_flag.h"
#include "toolkit/animation.h"
#include "toolkit/context_menu.h"
#include "toolkit/gesture_recognizer.h"
#include "widgets/elements/alternative_widget.h"
#include "widgets/elements/drop_zone.h"
#include "widgets/elements/element_editing.h"
#include "widgets/elements/element_renderer.h"
#include "widgets/elements/loop_widgets.h"

#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace korvi {
namespace {

using namespace korvi::testing;
using Type = KorviElementType;

// One line's height in the block style, the step by which headers grow.
double lineHeight() { return LaidOutText(QStringLiteral("Ag"), TextStyle::block()).height(); }

// Each case has a text that is too wide for the header, empty, or only white space. The fourth
// argument puts the apex at half the width.
TEST(AltHeaderLayout, NarrowOrEmptyHeadersAreFortyTwoHighWithoutLines) {
  const struct {
    const char* text;
    double width;
  } cases[] = {{"Bedingung", 80}, {"Bedingung", 40}, {"", 300}, {" \t\n ", 300}};
  for (const auto& c : cases) {
    const AltHeaderLayout layout = altHeaderLayout(QString::fromUtf8(c.text), 1.0, c.width, c.width / 2);
    EXPECT_EQ(layout.height, 42) << c.text << " " << c.width;
    EXPECT_TRUE(layout.lines.empty());
  }
}

// Each run of white space, no-break and typographic spaces and the line separator included,
// becomes one space. A zero-width space is not white space and stays inside its word. A null
// `line` marks a text with no words at all.
TEST(AltHeaderLayout, WordsAreSplitAtEveryRunOfWhiteSpace) {
  const struct {
    const char* text;
    const char* line;  // the one line the words are packed into, or none
  } cases[] = {{"a \t\n b", "a b"},          {"a\u00A0b", "a b"},       {"a\u2009b\u3000c", "a b c"},
               {"a\u202F\u205F\u2028b", "a b"}, {"a\u200Bb", "a\u200Bb"}, {"\u00A0\u2003", nullptr}};
  for (const auto& c : cases) {
    const AltHeaderLayout layout = altHeaderLayout(QString::fromUtf8(c.text), 1.0, 300, 150);
    if (!c.line) {
      EXPECT_TRUE(layout.lines.empty()) << c.text;
      continue;
    }
    ASSERT_EQ(layout.lines.size(), 1u) << c.text;
    EXPECT_EQ(layout.lines[0].text, QString::fromUtf8(c.line)) << c.text;
  }
}

TEST(AltHeaderLayout, ShortConditionStaysOnOneLineNearTheTop) {
  const AltHeaderLayout layout = altHeaderLayout(QStringLiteral("x > 0"), 1.0, 300, 150);
  EXPECT_EQ(layout.height, 42);
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_EQ(layout.lines[0].text, QStringLiteral("x > 0"));
  // The first line's top lies at 0.08 of the height: 0.08 × 42 = 3.36.
  EXPECT_DOUBLE_EQ(layout.lines[0].y, 0.08 * 42);
}

// Adds one word per round, up to 24, and checks that each height exceeds 42 by a whole number of
// line heights.
TEST(AltHeaderLayout, GrowsOneLineHeightAtATimeUpToFourHundred) {
  QString text;
  for (int words = 1; words <= 24; ++words) {
    text += QStringLiteral("wort%1 ").arg(words);
    const AltHeaderLayout layout = altHeaderLayout(text, 1.0, 300, 150);
    const double steps = (layout.height - 42) / lineHeight();
    EXPECT_NEAR(steps, std::round(steps), 1e-9) << words;
    // Every line keeps clear of the label band and is centred on the apex.
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
      EXPECT_DOUBLE_EQ(layout.lines[i].y, static_cast<double>(i) * lineHeight() + 0.08 * layout.height);
      // A line must end at least 13.5 above the header's bottom edge.
      EXPECT_LE(layout.lines[i].y + lineHeight(), layout.height - 13.5);
    }
  }
  EXPECT_GT(altHeaderLayout(text, 1.0, 300, 150).height, 42 + lineHeight());
  // Far too many words for the room: capped at 400, the rest is left out.
  const AltHeaderLayout capped = altHeaderLayout(text.repeated(20), 1.0, 200, 100);
  EXPECT_EQ(capped.height, 400);
}

// Words wider than a narrow header's room stand one to a line, so only the
// height decides how many lines fit: the header starts at 42 and grows by one
// line height L until line n ends no lower than 13.5 above its bottom edge,
// the first line's top lying at 0.08 of the height; it stops at 400.
TEST(AltHeaderLayout, OneWordPerLineGrowsToTheFirstHeightThatHoldsEveryLine) {
  const QString word = QStringLiteral("WWWWWWWWWW");
  // Measured at the window's text scale, the word is wider than the 100 px header, so every word
  // takes a line of its own.
  ASSERT_GT(measureWordWidth(word, windowTextScale()), 100);  // wider than the header itself
  const double L = lineHeight();
  // Whether `lines` lines starting at 0.08 × `height` end no lower than `height − 13.5`.
  const auto holds = [&](double height, int lines) { return lines * L + 0.08 * height <= height - 13.5; };
  for (int words : {1, 2, 3, 4, 40}) {
    SCOPED_TRACE(words);
    double expected = 42;
    while (!holds(expected, words) && expected < 400) expected = std::min(expected + L, 400.0);
    int shown = words;
    while (!holds(expected, shown)) --shown;
    const AltHeaderLayout layout = altHeaderLayout(QStringList(words, word).join(' '), 1.0, 100, 50);
    EXPECT_DOUBLE_EQ(layout.height, expected);
    ASSERT_EQ(static_cast<int>(layout.lines.size()), shown);
    for (int i = 0; i < shown; ++i) {
      EXPECT_EQ(layout.lines[i].text, word);
      EXPECT_DOUBLE_EQ(layout.lines[i].y, i * L + 0.08 * expected);
    }
  }
  // With a line height of about 15, one, two and three lines need 42, 42 + L and 42 + 2L.
  ASSERT_GT(L, 12.6);
  ASSERT_LT(L, 20);
  // Two lines at 42 need 2L + 3.36 ≤ 28.5, so L ≤ 12.57, which fails for L > 12.6. At 42 + L they
  // need 1.08L ≤ 25.14, which holds for L < 20. Three lines fail at 42 + L (L ≤ 12.09) and hold at
  // 42 + 2L (L ≤ 21.67).
  EXPECT_DOUBLE_EQ(altHeaderLayout(QStringList(2, word).join(' '), 1.0, 100, 50).height, 42 + L);
  EXPECT_DOUBLE_EQ(altHeaderLayout(QStringList(3, word).join(' '), 1.0, 100, 50).height, 42 + 2 * L);
}

TEST(AltHeaderLayout, ApexFollowsACustomWidthOnlyFortyFromTheSides) {
  const struct {
    std::optional<double> custom;
    double width, apex;
  } cases[] = {{std::nullopt, 300, 150}, {30, 300, 150}, {40, 300, 40}, {260, 300, 260},
               {280, 300, 150}, {0.0, 300, 150}, {50, 80, 40}};
  // A custom width sets the apex only inside [40, width − 40]; otherwise, and with no width, the
  // apex sits at the centre. With width 80, 50 lies past 40, so the apex is 40.
  for (const auto& c : cases) EXPECT_EQ(altHeaderApexX(c.width, c.custom), c.apex) << c.width;
}

TEST(AltWidths, MeasureWordsAndNestedBranches) {
  const double x = measureTextWidth(QStringLiteral("x"));
  // An empty list needs 40. An alternative needs its text plus 22, and at least 80.
  EXPECT_EQ(measureMinWidth(makeElementList(), 1.0, 1.0), 40);
  EXPECT_EQ(measureMinWidth(makeElementList({alternative("x")}), 1.0, 1.0), std::max(x + 22, 80.0));
  const ElementPtr loop = block(Type::loopWhile, "", {block(Type::instruction, "Wort")});
  // An empty text counts as "---"; a loop adds its 18 px strip to its body's need.
  EXPECT_DOUBLE_EQ(measureMinWidth(makeElementList({loop}), 1.0, 1.0),
                   std::max(measureTextWidth(QStringLiteral("---")) + 22,
                            measureTextWidth(QStringLiteral("Wort")) + 22 + 18));
  const double five = measureTextWidth(QStringLiteral("Worte"));
  EXPECT_DOUBLE_EQ(longestWordWidth("ab Worte", 1.0, 1.0), five);
  // With ratio 1.5 the mean character width, five/5, is scaled by 1.5, rounded up, divided back
  // and multiplied by the 5 characters.
  EXPECT_DOUBLE_EQ(longestWordWidth("ab Worte", 1.0, 1.5), std::ceil(five / 5 * 1.5) / 1.5 * 5);
  // Line breaks do not split words: the piece's widest line counts.
  EXPECT_DOUBLE_EQ(longestWordWidth("ab\nWorte", 1.0, 1.0), five);
}

// Loads each shown alternative as the only block of diagram 0 and reads its widget back from the
// list's first block view.
class Alternatives : public ::testing::Test {
 protected:
  // One alternative at the top of a diagram of width 300.
  AlternativeWidgetState& show(ElementPtr element, double width = 300) {
    frames.load({diagramOf({std::move(element)}, width)});
    return view();
  }
  AlternativeWidgetState& view() {
    // The cast holds only while block 0 of list 0 is an alternative.
    return *static_cast<AlternativeWidgetState*>(frames.list(0).blockView(0)->blockView());
  }
  // Flushes pending layout, then syncs the views with the state.
  void relayout() {
    frames.flushLayout();
    frames.sync();
  }
  static QRectF geometry(const LayoutItem* item) { return {item->scenePos(), item->size()}; }
  // `count` instruction blocks, each 30 high in these tests.
  std::vector<ElementPtr> instructions(int count) {
    std::vector<ElementPtr> list;
    for (int i = 0; i < count; ++i) list.push_back(block(Type::instruction, "i"));
    return list;
  }

  ProviderScope scope{fakePlatform()};
  Frames frames{scope};
};

TEST_F(Alternatives, CustomWidthOutsideTheMarginsCentresTheApexButClampsTheBranches) {
  const struct {
    double custom, apex, trueBranch;
  } cases[] = {{30, 150, 40}, {20, 150, 40}, {280, 150, 260}, {290, 150, 260}, {100, 100, 100}};
  for (const auto& c : cases) {
    AlternativeWidgetState& alt = show(alternative("wenn", {}, {}, c.custom));
    EXPECT_EQ(alt.apexX(), c.apex) << c.custom;
    EXPECT_EQ(alt.header()->splitX(), c.apex);
    EXPECT_EQ(alt.trueList()->size().width(), c.trueBranch);
    EXPECT_EQ(alt.falseList()->size().width(), 300 - c.trueBranch);
    EXPECT_EQ(alt.falseList()->pos().x(), c.trueBranch);
    // The handle sits centred on the point where the diagonals meet.
    EXPECT_EQ(alt.splitHandle()->pos(), QPointF(c.apex - 8, alt.headerHeight() - 8));
    EXPECT_EQ(alt.splitHandle()->size(), QSizeF(16, 16));
  }
}

// Without a width of its own a top-level alternative spans the diagram, and
// follows the diagram's width.
TEST_F(Alternatives, WithoutAWidthOfItsOwnATopLevelAlternativeTakesTheDiagrams) {
  for (const double width : {300.0, 420.0}) {
    AlternativeWidgetState& alt = show(alternative("wenn", {}, {}), width);
    // Even with unconstrained layout, the width comes from the diagram, not from the constraints.
    alt.layout(BoxConstraints());
    EXPECT_EQ(alt.totalWidth(), width);
    EXPECT_EQ(alt.apexX(), width / 2);
  }
}

TEST_F(Alternatives, BranchesStartUnderTheHeaderAndEndOnOneLine) {
  // Two and five blocks of 30 give branches of 60 and 150. Both lists take the taller height, so
  // the total is 42 + 150 = 192.
  AlternativeWidgetState& alt = show(alternative("wenn", instructions(2), instructions(5)));
  EXPECT_EQ(alt.headerHeight(), 42);
  EXPECT_EQ(alt.header()->size(), QSizeF(300, 42));
  EXPECT_EQ(alt.branches()->pos(), QPointF(0, 42));
  EXPECT_EQ(alt.trueList()->size(), QSizeF(150, 150));
  EXPECT_EQ(alt.falseList()->size(), QSizeF(150, 150));
  // The shorter branch's last block reaches down to the common bottom line.
  const ElementRendererState* last = alt.trueList()->blockView(1);
  // The true branch's second block starts at 30 and stretches from its own 30 to 120, ending at
  // 150 like the other branch.
  EXPECT_EQ(last->pos().y(), 30);
  EXPECT_EQ(last->size().height(), 120);
  EXPECT_EQ(alt.size(), QSizeF(300, 192));
  EXPECT_EQ(frames.list(0).size().height(), 192);
}

TEST_F(Alternatives, EmptyBranchesShowTheDiagonalPlaceholder) {
  AlternativeWidgetState& alt = show(alternative("wenn"));
  // Empty branches need 60 each, hold one placeholder entry, and are 30 high under the 42 header,
  // giving 72.
  EXPECT_EQ(alt.minTrue(), 60);
  EXPECT_EQ(alt.minFalse(), 60);
  ASSERT_EQ(alt.trueList()->entries().size(), 1u);
  EXPECT_EQ(alt.trueList()->entries()[0].kind, ElementListWidget::EntryKind::placeholder);
  EXPECT_EQ(alt.size(), QSizeF(300, 72));

  // Beside a taller branch the box reaches down to the common bottom line.
  AlternativeWidgetState& uneven = show(alternative("wenn", {}, instructions(3)));
  const LayoutItem* box = uneven.trueList()->entries()[0].item;
  // Beside three blocks, 90 high, the placeholder stretches to the same 90.
  EXPECT_EQ(box->size(), QSizeF(150, 90));
}

TEST_F(Alternatives, HeaderGrowsWithTheConditionAndMovesTheHandle) {
  AlternativeWidgetState& alt = show(alternative("kurz"));
  const double before = alt.headerHeight();
  frames.load({diagramOf({alternative("a b c d e f ganz langer Text mit vielen Worten darin")})});
  AlternativeWidgetState& grown = view();
  EXPECT_GT(grown.headerHeight(), before);
  // The grown header exceeds 42 by a whole number of line heights. The branches start at its
  // bottom and the handle stays centred on that edge.
  EXPECT_NEAR(std::fmod(grown.headerHeight() - 42, lineHeight()), 0, 1e-9);
  EXPECT_EQ(grown.branches()->pos().y(), grown.headerHeight());
  EXPECT_EQ(grown.splitHandle()->pos().y(), grown.headerHeight() - 8);
}

TEST_F(Alternatives, SplitDragFollowsThePointerAndCommitsOnce) {
  AlternativeWidgetState& alt = show(alternative("wenn", instructions(1), instructions(1)));
  int published = 0;
  // Counts every publish of the canvas state.
  const Subscription counting =
      frames.canvas().listen([&](const CanvasStatePtr&, const CanvasStatePtr&) { ++published; });
  alt.startSplitDrag();
  const int afterStart = published;
  // Updates add up from the start: 150 − 30 − 10 = 110.
  alt.updateSplitDrag(-30);
  alt.updateSplitDrag(-10);
  relayout();
  EXPECT_EQ(alt.dragTrueWidth(), 110);
  EXPECT_EQ(alt.trueList()->size().width(), 110);
  EXPECT_EQ(alt.apexX(), 110);
  EXPECT_EQ(published, afterStart);  // nothing written while dragging
  // Only the end of the drag writes, once, storing 110 as the alternative's custom true width and
  // clearing the drag value.
  alt.endSplitDrag();
  EXPECT_EQ(published, afterStart + 1);
  EXPECT_EQ(frames.diagram(0)->children()->at(0)->customTrueWidth(), 110);
  EXPECT_EQ(view().dragTrueWidth(), std::nullopt);
  EXPECT_EQ(view().trueList()->size().width(), 110);

  // Far left stops at minTrue, far right at the width minus minFalse.
  view().updateSplitDrag(-1000);
  EXPECT_EQ(view().dragTrueWidth(), view().minTrue());
  view().updateSplitDrag(5000);
  EXPECT_EQ(view().dragTrueWidth(), 300 - view().minFalse());
  // A drag that ends without an update writes nothing.
  view().endSplitDrag();
  const int settled = published;
  view().startSplitDrag();
  const int started = published;
  // Starting a drag may publish, but an end with no update in between publishes nothing more.
  view().endSplitDrag();
  EXPECT_EQ(published, started);
  EXPECT_GE(started, settled);
}

TEST_F(Alternatives, HandleTakesAPointerDragInsideItsCircle) {
  frames.load({diagramOf({alternative("wenn", instructions(1), instructions(1))})});
  ShownScene window(frames.list(0));
  ASSERT_TRUE(window.exposed());
  int splits = 0;
  // Counts only publishes that leave diagram 0's zIndex unchanged, so a state change that only
  // restacks the diagram is not taken for a split.
  const Subscription counting = frames.canvas().listen([&](const CanvasStatePtr& before, const CanvasStatePtr& after) {
    if (before->diagrams()->at(0)->zIndex() == after->diagrams()->at(0)->zIndex()) ++splits;
  });
  const auto viewPoint = [&](QPointF scenePoint) { return window.toView(scenePoint); };
  const QPointF centre = view().splitHandle()->scenePos() + QPointF(8, 8);

  // A press in the square's corner, outside the circle, takes no drag.
  QTest::mousePress(window.viewport(), Qt::LeftButton, {}, viewPoint(centre + QPointF(-7, -7)));
  QTest::mouseMove(window.viewport(), viewPoint(centre + QPointF(-47, -7)));
  QTest::mouseRelease(window.viewport(), Qt::LeftButton, {}, viewPoint(centre + QPointF(-47, -7)));
  EXPECT_EQ(view().dragTrueWidth(), std::nullopt);
  EXPECT_EQ(splits, 0);

  QTest::mousePress(window.viewport(), Qt::LeftButton, {}, viewPoint(centre));
  QTest::mouseMove(window.viewport(), viewPoint(centre + QPointF(-20, 0)));
  // The sideways movement of −40 gives 150 − 40 = 110; the 3 px downward part does not count.
  QTest::mouseMove(window.viewport(), viewPoint(centre + QPointF(-40, 3)));
  EXPECT_EQ(view().dragTrueWidth(), 110);
  QTest::mouseRelease(window.viewport(), Qt::LeftButton, {}, viewPoint(centre + QPointF(-40, 3)));
  EXPECT_EQ(splits, 1);
  EXPECT_EQ(frames.diagram(0)->children()->at(0)->customTrueWidth(), 110);
}

TEST_F(Alternatives, HandleLeavesTapsAndMainlyVerticalDragsToTheViewsAroundIt) {
  frames.load({diagramOf({alternative("wenn", instructions(1), instructions(1))})});
  ShownScene window(frames.list(0));
  ASSERT_TRUE(window.exposed());
  double now = 0;
  // A clock the test advances by hand, so a long press can be made to last 500 without waiting. It
  // is reset at the end.
  AnimationClock::setForTesting([&] { return now; });
  int published = 0;
  const Subscription counting =
      frames.canvas().listen([&](const CanvasStatePtr&, const CanvasStatePtr&) { ++published; });
  QWidget* viewport = window.viewport();
  const auto at = [&](QPointF offset) {
    return window.toView(view().splitHandle()->scenePos() + QPointF(8, 8) + offset);
  };
  // Counts the open context menu overlays in the window and closes each, so every check starts
  // with none open.
  const auto openMenus = [&] {
    int n = 0;
    for (auto* menu : viewport->window()->findChildren<ContextMenuOverlay*>()) {
      if (menu->isOpen()) {
        ++n;
        menu->close();
      }
    }
    return n;
  };

  // Straight down, and down with a little sideways: no split drag.
  for (QPointF end : {QPointF(0, 40), QPointF(-10, 30)}) {
    QTest::mousePress(viewport, Qt::LeftButton, {}, at({}));
    QTest::mouseMove(viewport, at(end / 2));
    QTest::mouseMove(viewport, at(end));
    EXPECT_EQ(view().dragTrueWidth(), std::nullopt) << end.x();
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(end));
  }
  EXPECT_EQ(published, 0);

  // A secondary click and a long press open the block's menu (which selects
  // the diagram); a click opens the condition's editor; so does one on a corner.
  QTest::mouseClick(viewport, Qt::RightButton, {}, at({}));
  EXPECT_EQ(openMenus(), 1);
  QTest::mousePress(viewport, Qt::LeftButton, {}, at({}));
  // The clock moves 500 forward before the ticks, so the held press counts as long.
  now += 500;
  GestureRecognizer::tickLongPresses();
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, at({}));
  EXPECT_EQ(openMenus(), 1);
  ElementEditing& editing = frames.list(0).blockView(0)->editing();
  // A click at the centre and one in the square's corner outside the circle both open the
  // condition's editor, which is cancelled before the next click.
  for (QPointF offset : {QPointF(), QPointF(-7, -7)}) {
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at(offset));
    EXPECT_TRUE(editing.isEditing()) << offset.x();
    editing.cancel();
    QCoreApplication::processEvents();
  }
  AnimationClock::setForTesting({});
}

TEST_F(Alternatives, SplitCannotMoveWhenBothBranchesNeedTheWholeWidth) {
  // minTrue 100 and minFalse 120 at a width of 200.
  const auto wordOf = [](double need) {
    std::string word;
    while (measureTextWidth(QString::fromStdString(word)) + 22 < need) word += 'm';
    return word;
  };
  AlternativeWidgetState& alt = show(alternative("wenn", {block(Type::instruction, wordOf(100))},
                                                 {block(Type::instruction, wordOf(120))}),
                                     200);
  // Together the branches need at least the whole 200, so any update clamps to minTrue, whatever
  // its direction.
  ASSERT_GE(alt.minTrue() + alt.minFalse(), 200);
  alt.updateSplitDrag(40);
  EXPECT_EQ(alt.dragTrueWidth(), alt.minTrue());
  alt.updateSplitDrag(-40);
  EXPECT_EQ(alt.dragTrueWidth(), alt.minTrue());
}

TEST_F(Alternatives, HoveredBranchIsEmphasisedUntilThePaletteDragEnds) {
  AlternativeWidgetState& alt = show(alternative("wenn", instructions(1), {}));
  UIStateNotifier& ui = scope.read(uiStateProvider);
  ui.selectDiagram(frames.diagram(0)->id());
  // The divider shows only during a sidebar drag, 2 wide and centred on the apex below the header.
  ui.startSidebarDrag();
  ASSERT_TRUE(alt.divider()->isVisible());
  relayout();
  EXPECT_EQ(alt.divider()->pos(), QPointF(alt.apexX() - 1, alt.headerHeight()));
  EXPECT_EQ(alt.divider()->size().width(), 2);

  // Hovering a zone of the true branch marks that branch on the widget and its header, and the
  // divider widens to 4, still centred.
  alt.trueList()->zone(1)->paletteDragMove();
  EXPECT_EQ(alt.hoveredBranch(), InsertBranch::trueBranch);
  EXPECT_EQ(alt.header()->hoveredBranch(), InsertBranch::trueBranch);
  relayout();
  EXPECT_EQ(alt.divider()->pos().x(), alt.apexX() - 2);
  EXPECT_EQ(alt.divider()->size().width(), 4);
  // A leave of the other branch leaves it as it is.
  alt.falseList()->zone(0)->paletteDragLeave();
  EXPECT_EQ(alt.hoveredBranch(), InsertBranch::trueBranch);
  alt.falseList()->zone(0)->paletteDragMove();
  EXPECT_EQ(alt.hoveredBranch(), InsertBranch::falseBranch);

  // Ending the sidebar drag clears the hover and hides the divider.
  ui.endSidebarDrag();
  EXPECT_EQ(alt.hoveredBranch(), std::nullopt);
  EXPECT_FALSE(alt.divider()->isVisible());
}

// Pasting, or leaving paste mode with Escape, takes the zones away without a
// leave; the emphasised label goes with them, also from images made later.
TEST_F(Alternatives, EmphasisEndsWithTheZonesAndStaysOutOfLaterImages) {
  // Blue ink where "True" stands, in an image at three pixels per unit; the
  // label at rest is black.
  const auto emphasisedInk = [](const QImage& image) {
    // Counts pixels whose blue exceeds their red by more than 80, in the band 3 to 22 units above
    // the header's bottom and 3 to 60 units from its left, scaled by 3.
    int count = 0;
    for (int y = image.height() - 3 * 22; y < image.height() - 3 * 3; ++y) {
      for (int x = 3 * 3; x < 3 * 60; ++x) {
        const QRgb c = image.pixel(x, y);
        count += qBlue(c) - qRed(c) > 80;
      }
    }
    return count;
  };
  // Leaves paste mode once by pasting with a click and once by the exit that Escape triggers.
  for (bool byClick : {true, false}) {
    show(alternative("wenn", instructions(1), {}));
    UIStateNotifier& ui = scope.read(uiStateProvider);
    ui.selectDiagram(frames.diagram(0)->id());
    // Puts a block on the clipboard, so paste mode has something to paste.
    scope.read(clipboardProvider).copy(block(Type::instruction, "neu"), frames.diagram(0)->id());
    ui.enterPasteMode();
    ShownScene window(frames.list(0));
    ASSERT_TRUE(window.exposed());
    frames.sync();
    const QPoint over = window.toView(view().trueList()->zone(1)->scenePos() + QPointF(20, 6));
    // Moves in from 30 px above, so the pointer enters the zone and the hover starts.
    QTest::mouseMove(window.viewport(), over - QPoint(0, 30));
    QTest::mouseMove(window.viewport(), over);
    ASSERT_EQ(view().hoveredBranch(), InsertBranch::trueBranch) << byClick;
    EXPECT_GT(emphasisedInk(renderItem(*view().header(), 3)), 0) << byClick;

    if (byClick) {
      QTest::mouseClick(window.viewport(), Qt::LeftButton, {}, over);
      QCoreApplication::processEvents();
    } else {
      ui.exitPasteMode();  // what Escape does
    }
    ASSERT_FALSE(ui.state()->isPasteMode()) << byClick;
    EXPECT_EQ(view().hoveredBranch(), std::nullopt) << byClick;
    // A header image rendered after paste mode ends must show no emphasised label.
    EXPECT_EQ(emphasisedInk(renderItem(*view().header(), 3)), 0) << byClick;
  }
}

TEST_F(Alternatives, DeepestLevelShowsOnlyTheHeaderWithTheApexInTheMiddle) {
  // Five loops around an alternative with a custom width of 50 reach the deepest level.
  ElementPtr inner = alternative("tief", instructions(1), instructions(1), 50);
  for (int i = 0; i < 5; ++i) inner = block(Type::loopWhile, "L", {inner});
  frames.load({diagramOf({inner})});
  const LayoutItem* view = frames.list(0).blockView(0);
  // Walks from each loop's renderer to its body's first block, five times.
  for (int depth = 0; depth < 5; ++depth) {
    view = static_cast<const ElementRendererState*>(view)->blockView();
    view = static_cast<const LoopWidget*>(view)->body()->blockView(0);
  }
  const auto* alt = static_cast<const AlternativeWidgetState*>(static_cast<const ElementRendererState*>(view)->blockView());
  EXPECT_EQ(alt->splitHandle(), nullptr);
  EXPECT_EQ(alt->trueList(), nullptr);
  ASSERT_NE(alt->header(), nullptr);
  // Only the header is left, with no handle and no branch lists. Its apex ignores the custom 50
  // and sits in the middle, and the block is 42 high.
  EXPECT_EQ(alt->header()->splitX(), alt->size().width() / 2);
  EXPECT_EQ(alt->size().height(), 42);
}

TEST_F(Alternatives, HandleIsLeftOutOfCapturedImages) {
  AlternativeWidgetState& alt = show(alternative("wenn"));
  ASSERT_TRUE(alt.splitHandle()->isVisible());
  // While the export flag is set the handle is hidden, and clearing the flag shows it again.
  exportingNotifier().set(true);
  EXPECT_FALSE(alt.splitHandle()->isVisible());
  exportingNotifier().set(false);
  EXPECT_TRUE(alt.splitHandle()->isVisible());
}

}  // namespace
}  // namespace korvi
