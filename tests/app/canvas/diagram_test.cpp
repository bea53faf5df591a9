// The diagram frame and its title bar: grip drag, width handle, rename in place,
// the diagram menu and the drawing of the body.
#include "canvas_fixture.h"

#include "toolkit/animation.h"
#include "toolkit/gesture_recognizer.h"
#include "toolkit/text.h"

#include "services/diagram_render_registry.h"
#include "services/export_flag.h"
#include "services/export_service.h"
#include "widgets/diagram/diagram_context_menu.h"

#include <QClipboard>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace korvi::testing {
namespace {

class DiagramFrameTest : public CanvasFixture {
 protected:
  void SetUp() override {
    CanvasFixture::SetUp();
    loadDiagrams(1);  // "D0" at (40, 40), 400 wide
  }
  const DiagramModel& only() { return *diagrams().front(); }
  DiagramWidgetState* frameOf(std::size_t i = 0) { return canvas->frame(diagrams()[i]->id()); }
  // View positions of the parts of the first diagram, through the transformation.
  QPointF grip() { return viewPoint(QPointF(40 + 12 + 8, 40 + 14)); }
  QPointF title() { return viewPoint(QPointF(40 + 200, 40 + 14)); }
  QPointF handle() { return viewPoint(QPointF(40 + 400 + 24, 40 + 14)); }
  // Below the title bar, where the empty list shows its placeholder.
  QPointF body() { return viewPoint(QPointF(40 + 200, 40 + 28 + 10)); }
  void zoom(double scale) {
    transformation.setMatrix(QTransform(scale, 0, 0, scale, 0, 0));
    settle();
  }
  int publishesDuring(const std::function<void()>& action) {
    int count = 0;
    auto subscription = document().listen([&](const auto&, const auto&) { ++count; });
    action();
    return count;
  }
  TitleBarState* bar() { return frameOf()->titleBar(); }
  void typeKeys(const QString& text) { QTest::keyClicks(viewport(), text); }
  void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(viewport(), k, modifiers);
  }
  void openTitleEditor() {
    click(title());
    settle();  // the focus comes after the next frame
    ASSERT_TRUE(bar()->isEditing());
    ASSERT_TRUE(bar()->editor()->hasFocus());
  }
};

TEST_F(DiagramFrameTest, GripDragFollowsThePointerAndCommitsOneMoveOnRelease) {
  for (double scale : {2.0, 0.5}) {
    loadDiagrams(1);
    zoom(scale);
    const QPointF from = grip();
    int moves = 0;
    auto subscription = document().listen([&](const CanvasStatePtr& before, const CanvasStatePtr& after) {
      if (before->diagrams()->front()->position() != after->diagrams()->front()->position()) ++moves;
    });
    press(from);
    for (int i = 1; i <= 10; ++i) moveTo(from + QPointF(10 * i, 0));
    // Drawn where the pointer took it; the model has not moved yet.
    EXPECT_DOUBLE_EQ(frameOf()->pos().x(), 40 + 100 / scale) << scale;
    EXPECT_EQ(moves, 0) << scale;
    EXPECT_EQ(ui().state()->selectedDiagramId(), only().id()) << scale;
    release(from + QPointF(100, 0));
    EXPECT_EQ(moves, 1) << scale;
    EXPECT_DOUBLE_EQ(only().position().x, 40 + 100 / scale) << scale;
    EXPECT_DOUBLE_EQ(only().position().y, 40) << scale;
    EXPECT_EQ(frameOf()->dragOffset(), QPointF()) << scale;
  }
}

TEST_F(DiagramFrameTest, GripDragBeyondTheCanvasEndsAtTheClampedPosition) {
  drag(grip(), grip() + QPointF(-200, -200));
  settle();
  EXPECT_EQ(only().position(), (Point{0, 0}));
  EXPECT_EQ(frameOf()->pos(), QPointF(0, 0));
}

TEST_F(DiagramFrameTest, WidthHandleResizesByPointerMovementOverTheZoomScale) {
  struct Case {
    double scale;
    double pointerDx;
    double width;
  };
  const Case cases[] = {{2, 100, 450}, {0.5, 100, 600}, {1, -1000, 150}};
  for (const auto& c : cases) {
    loadDiagrams(1);
    zoom(c.scale);
    drag(handle(), handle() + QPointF(c.pointerDx, 0));
    EXPECT_DOUBLE_EQ(only().width(), c.width) << c.scale << " " << c.pointerDx;
  }
}

TEST_F(DiagramFrameTest, WidthHandleDragStartsEveryUpdateFromTheWidthAtTheStart) {
  const QPointF from = handle();
  press(from);
  moveTo(from + QPointF(-600, 0));
  EXPECT_DOUBLE_EQ(only().width(), 150);  // the notifier's minimum
  moveTo(from + QPointF(-200, 0));
  EXPECT_DOUBLE_EQ(only().width(), 200);  // back from 400, without a jump
  moveTo(from + QPointF(30, 0));
  release(from + QPointF(30, 0));
  EXPECT_DOUBLE_EQ(only().width(), 430);
  EXPECT_EQ(ui().state()->selectedDiagramId(), only().id());
}

TEST_F(DiagramFrameTest, WidthHandleIsAsTallAsThePillWhileABlockOfThisDiagramIsEdited) {
  WidthHandle* strip = frameOf()->widthHandle();
  EXPECT_DOUBLE_EQ(strip->size().height(), frameOf()->body()->size().height());
  ui().setFocusedElement("block", only().id());
  ui().startEditingElement();
  canvas->flush();
  EXPECT_DOUBLE_EQ(strip->size().height(), WidthHandle::kPillHeight);
  EXPECT_DOUBLE_EQ(strip->pos().y() + strip->size().height() / 2,
                   frameOf()->body()->size().height() / 2);
}

TEST_F(DiagramFrameTest, EnterCommitsTheTitleOnceAndTheFocusLossAfterItNothing) {
  openTitleEditor();
  typeKeys(" neu");
  const int publishes = publishesDuring([&] {
    key(Qt::Key_Return);
    QCoreApplication::processEvents();
    click(QPointF(700, 500));  // the focus is long gone: nothing more
  });
  EXPECT_EQ(publishes, 1);
  EXPECT_EQ(only().title(), "D0 neu");
  EXPECT_FALSE(bar()->isEditing());
}

TEST_F(DiagramFrameTest, ClickingElsewhereCommitsTheTypedTitle) {
  openTitleEditor();
  typeKeys("  ");
  click(QPointF(700, 500));
  EXPECT_EQ(only().title(), "D0  ");  // spaces stay as typed
  EXPECT_FALSE(bar()->isEditing());
}

TEST_F(DiagramFrameTest, AnUnchangedOrEmptiedTitleIsStoredWithAnUndoStep) {
  openTitleEditor();
  key(Qt::Key_Return);
  EXPECT_EQ(only().title(), "D0");
  document().undo();  // the rename was a step of its own
  EXPECT_EQ(only().title(), "D0");

  openTitleEditor();
  key(Qt::Key_A, Qt::ControlModifier);
  key(Qt::Key_Backspace);
  key(Qt::Key_Return);
  EXPECT_EQ(only().title(), "");
}

TEST_F(DiagramFrameTest, ALongTitleScrollsInsideTheFieldAndIsStoredWhole) {
  EXPECT_EQ(bar()->editor(), nullptr);  // made when the title is first edited
  openTitleEditor();
  const QString tail(80, QLatin1Char('w'));
  typeKeys(tail);
  TitleEditor* editor = bar()->editor();
  EXPECT_LT(editor->x(), 0);  // scrolled to keep the cursor in view
  const QRectF field = editor->parentItem()->mapRectToItem(bar(), editor->parentItem()->boundingRect());
  EXPECT_GE(field.left(), TitleBarState::kInset);
  EXPECT_LE(field.right(), 400 - TitleBarState::kInset);
  key(Qt::Key_Home);
  EXPECT_DOUBLE_EQ(editor->x(), 0);
  key(Qt::Key_Return);
  EXPECT_EQ(only().title(), "D0" + tail.toStdString());
}

TEST(TitleLine, LineBreaksAndTabsBecomeSpaces) {
  const struct {
    const char* title;
    const char* line;
  } cases[] = {{"Zeile1\nZeile2", "Zeile1 Zeile2"}, {"a\r\nb", "a b"},    {"a\rb\n\nc", "a b  c"},
               {"a\u2028b\u2029c", "a b c"},       {"a\tb", "a b"},     {"eins", "eins"},
               {"\n", " "},                      {"a\t\tb", "a  b"}};
  for (const auto& c : cases) {
    EXPECT_EQ(titleLine(QString::fromUtf8(c.title)), QString::fromUtf8(c.line)) << c.title;
  }
}

// The field is a single-line one: whatever comes in as line breaks becomes
// spaces and Tab is not typed; a title opened with breaks stays as stored.
TEST_F(DiagramFrameTest, TheTitleFieldHoldsOneLine) {
  const struct {
    const char* name;
    std::function<void()> input;
    std::string stored;
  } cases[] = {
      {"pasted breaks",
       [&] {
         QGuiApplication::clipboard()->setText(QStringLiteral("Zeile1\nZeile2\r\nZeile3"));
         key(Qt::Key_V, Qt::ControlModifier);
       },
       "D0Zeile1 Zeile2 Zeile3"},
      {"tab", [&] { key(Qt::Key_Tab); typeKeys("x"); }, "D0x"},
      {"shift enter commits", [&] { key(Qt::Key_Return, Qt::ShiftModifier); }, "D0"},
  };
  for (const auto& c : cases) {
    loadDiagrams(1);
    openTitleEditor();
    c.input();
    key(Qt::Key_Return);
    EXPECT_EQ(only().title(), c.stored) << c.name;
    EXPECT_FALSE(bar()->isEditing()) << c.name;
  }
}

TEST_F(DiagramFrameTest, ATitleOpenedWithALineBreakShowsOneLineAndStaysAsStored) {
  // A tab from an older file shows as one space as well.
  document().loadState(CanvasState::create(
      makeDiagramList({DiagramModel::create({40, 40}, 1, 400, {.title = "Alt\tTab"})})));
  settle();
  openTitleEditor();
  EXPECT_EQ(bar()->editor()->text(), "Alt Tab");
  key(Qt::Key_Return);
  EXPECT_EQ(only().title(), "Alt\tTab");

  document().loadState(CanvasState::create(
      makeDiagramList({DiagramModel::create({40, 40}, 1, 400, {.title = "Anderes\nZeile"})})));
  settle();
  openTitleEditor();
  EXPECT_EQ(bar()->editor()->text(), "Anderes Zeile");
  key(Qt::Key_Return);
  EXPECT_EQ(only().title(), "Anderes\nZeile");
  openTitleEditor();
  typeKeys("!");
  key(Qt::Key_Return);
  EXPECT_EQ(only().title(), "Anderes Zeile!");
}

TEST_F(DiagramFrameTest, StartingATitleEditEndsABlockEditAndSelects) {
  loadDiagrams(2);
  ui().selectDiagram(diagrams()[1]->id());
  ui().startEditingElement();
  openTitleEditor();
  EXPECT_FALSE(ui().state()->isEditingElement());
  EXPECT_EQ(ui().state()->selectedDiagramId(), diagrams()[0]->id());
}

TEST_F(DiagramFrameTest, SecondaryTapOnTheBarWhileEditingDoesNothingButALongPressOpensTheMenu) {
  ui().startEditingElement();
  click(title(), Qt::RightButton);
  EXPECT_EQ(openMenu(), nullptr);
  double now = 0;
  AnimationClock::setForTesting([&] { return now; });
  press(title());
  now += GestureRecognizer::kLongPressDuration.count();
  GestureRecognizer::tickLongPresses();
  AnimationClock::setForTesting({});
  EXPECT_NE(openMenu(), nullptr);
  release(title());
}

TEST_F(DiagramFrameTest, DiagramMenuRenameAndCopy) {
  click(title(), Qt::RightButton);
  ContextMenuOverlay* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->cardRect().topLeft(), title());
  choose(menu, kCopy);
  const auto copied = clipboard().state();
  ASSERT_TRUE(copied->hasDiagram());
  EXPECT_EQ(copied->copiedDiagrams()->front(), diagrams().front());

  click(grip(), Qt::RightButton);
  choose(openMenu(), kRename);
  EXPECT_TRUE(bar()->isEditing());
}

// Only its items and a tap outside it close the diagram menu: a tap on its
// divider does nothing.
TEST_F(DiagramFrameTest, ATapOnTheDiagramMenusDividerLeavesItOpen) {
  click(title(), Qt::RightButton);
  const auto before = document().state();
  ContextMenuOverlay* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  const int divider = menu->rowOf(kCopy) + 1;
  ASSERT_DOUBLE_EQ(menu->rowRect(divider).height(), 1);
  const QPointF centre = menu->mapFrom(canvas->window(), menu->rowRect(divider).center().toPoint());
  send(menu, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
  send(menu, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(openMenu(), menu);
  EXPECT_FALSE(bar()->isEditing());
  EXPECT_EQ(document().state(), before);
  click(viewPoint(QPointF(900, 500)));  // outside: closes it
  EXPECT_EQ(openMenu(), nullptr);
}

TEST_F(DiagramFrameTest, DeleteSelectsThePrecedingDiagram) {
  struct Case {
    int count;
    int deleted;
    std::optional<int> selected;  // index in the document after the deletion
  };
  const Case cases[] = {{1, 0, std::nullopt}, {3, 0, 0}, {3, 2, 1}, {3, 1, 0}};
  for (const auto& c : cases) {
    loadDiagrams(c.count);
    const std::string id = diagrams()[std::size_t(c.deleted)]->id();
    click(viewPoint(QPointF(40 + 450 * c.deleted + 200, 54)), Qt::RightButton);
    choose(openMenu(), kDelete);
    ASSERT_EQ(diagrams().size(), std::size_t(c.count - 1));
    const auto& selected = ui().state()->selectedDiagramId();
    if (c.selected) {
      EXPECT_EQ(selected, diagrams()[std::size_t(*c.selected)]->id()) << c.deleted;
    } else {
      EXPECT_FALSE(selected.has_value());
    }
    EXPECT_EQ(canvas->frame(id), nullptr);
    settle();  // the upkeep then selects the first diagram
    if (c.selected) {
      EXPECT_EQ(ui().state()->selectedDiagramId(), diagrams().front()->id());
    }
  }
}

TEST_F(DiagramFrameTest, TappingTheBodyEndsAnotherDiagramsBlockEditAndSelects) {
  loadDiagrams(2);
  ui().selectDiagram(diagrams()[1]->id());
  ui().setFocusedElement("block", diagrams()[1]->id());
  ui().startEditingElement();
  click(body());
  EXPECT_FALSE(ui().state()->isEditingElement());
  EXPECT_EQ(ui().state()->selectedDiagramId(), diagrams()[0]->id());
}

TEST_F(DiagramFrameTest, SecondaryTapOnTheBodyOpensTheDiagramMenuUnlessABlockIsEdited) {
  loadDiagrams({2, 1});
  ui().selectDiagram(diagrams()[1]->id());
  ui().startEditingElement();
  click(body(), Qt::RightButton);
  EXPECT_EQ(openMenu(), nullptr);
  EXPECT_EQ(ui().state()->selectedDiagramId(), diagrams()[1]->id());

  ui().endEditingElement();
  click(body(), Qt::RightButton);
  ASSERT_NE(openMenu(), nullptr);
  EXPECT_EQ(openMenu()->cardRect().topLeft(), body());
  EXPECT_EQ(ui().state()->selectedDiagramId(), diagrams()[0]->id());
}

TEST_F(DiagramFrameTest, EachFrameRegistersAKeyThatReachesItsBody) {
  const auto key = DiagramRenderRegistry::instance().get(only().id());
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key, frameOf()->repaintKey());
  EXPECT_EQ(key->item(), frameOf()->body());
  const std::string id = only().id();
  document().deleteDiagram(id);
  settle();
  EXPECT_EQ(key->item(), nullptr);
  EXPECT_EQ(DiagramRenderRegistry::instance().get(id), nullptr);
}

// Pixels of the body as a capture paints it: the body item's subtree alone.
class DiagramPixelTest : public DiagramFrameTest {
 protected:
  QImage renderBody(double scale = 1) { return renderArea(frameOf()->body()->sceneBoundingRect(), scale); }
  // What the scene draws in a rectangle, on transparent pixels.
  QImage renderArea(const QRectF& source, double scale = 1) {
    canvas->flush();
    QImage image((source.size() * scale).toSize(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    canvas->scene()->render(&painter, QRectF(QPointF(), source.size() * scale), source);
    return image;
  }
  // The frame as the export takes it, at one pixel per canvas unit.
  QImage capture() {
    std::optional<QByteArray> png;
    bool done = false;
    ExportService::captureAsPng(only().id(), 1, [&](std::optional<QByteArray> bytes) {
      png = std::move(bytes);
      done = true;
    });
    EXPECT_TRUE(waitUntil([&] {
      viewport()->update();
      return done;
    }));
    return png ? QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_ARGB32) : QImage();
  }
  static QRgb at(const QImage& image, int x, int y) { return image.pixel(x, y); }
  // Glyphs are drawn through the font rasteriser, which may round a channel by one.
  static bool nearly(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
           std::abs(qBlue(a) - qBlue(b)) <= 2 && qAlpha(a) == qAlpha(b);
  }
};

TEST_F(DiagramPixelTest, BorderIsThickOnlyWhileSelectedAndNotExporting) {
  struct Case {
    const char* name;
    bool selected;
    bool exporting;
    bool thick;
  };
  const Case cases[] = {{"unselected", false, false, false},
                        {"selected", true, false, true},
                        {"selected, export flag", true, true, false}};
  for (const auto& c : cases) {
    if (c.selected) {
      ui().selectDiagram(only().id());
    } else {
      ui().clearSelection();
    }
    exportingNotifier().set(c.exporting);
    const QImage image = renderBody();
    exportingNotifier().set(false);
    ASSERT_EQ(image.width(), 400) << c.name;
    EXPECT_EQ(at(image, 200, 0), kDiagramBlue) << c.name;  // both widths cover the first row
    EXPECT_EQ(at(image, 0, 14), kDiagramBlue) << c.name;
    // The third row and column: inside a 3 px border, title-bar fill beside a 1.5 px one.
    const QRgb expected = c.thick ? kDiagramBlue : TitleBarState::kFill;
    EXPECT_EQ(at(image, 200, 2), expected) << c.name;
    EXPECT_EQ(at(image, 397, 14), expected) << c.name;
  }
}

TEST_F(DiagramPixelTest, TitleBarFillLineAndGrip) {
  ui().clearSelection();
  const QImage image = renderBody();
  EXPECT_EQ(at(image, 390, 10), TitleBarState::kFill);
  EXPECT_EQ(at(image, 200, 27), kDiagramBlue);  // the line along its bottom edge
  int grey = 0;
  int greyOutsideGrip = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (!nearly(at(image, x, y), TitleBarState::kGripColor)) continue;
      ++grey;
      if (!bar()->gripRect().contains(QPointF(x + 0.5, y + 0.5))) ++greyOutsideGrip;
    }
  }
  EXPECT_GT(grey, 6);  // the six dots
  EXPECT_EQ(greyOutsideGrip, 0);
}

TEST_F(DiagramPixelTest, TheOpenTitleFieldShowsNoFrameOfItsOwn) {
  openTitleEditor();
  const QImage image = renderBody();
  // Right of the title and its caret, inside the bar, there is only the fill.
  int other = 0;
  for (int y = 4; y < 25; ++y) {
    for (int x = 120; x < 392; ++x) other += at(image, x, y) != TitleBarState::kEditingFill;
  }
  EXPECT_EQ(other, 0);
}

TEST_F(DiagramPixelTest, ATitleWithALineBreakIsPaintedOnOneLine) {
  document().loadState(CanvasState::create(
      makeDiagramList({DiagramModel::create({40, 40}, 1, 400, {.title = "Anderes\nWWW"})})));
  settle();
  const QImage image = renderBody();
  // A second line would show its capitals just above the bar's bottom line.
  int ink = 0;
  for (int y = 23; y < 27; ++y) {
    for (int x = 40; x < 380; ++x) ink += qGray(at(image, x, y)) < 128;
  }
  EXPECT_EQ(ink, 0);
  int firstLine = 0;
  for (int y = 8; y < 20; ++y) {
    for (int x = 90; x < 150; ++x) firstLine += qGray(at(image, x, y)) < 128;
  }
  EXPECT_GT(firstLine, 20);  // "WWW" stands on the one line, after "Anderes "
}

// A title too long for the bar is cut so that its drawn ink ends inside the
// title's area with the three dots of "…"; a short one is drawn whole.
TEST_F(DiagramPixelTest, ALongTitleIsCutWithAnEllipsisThatEndsInsideTheTitleArea) {
  struct Case {
    const char* title;
    bool cut;
  };
  // The cut falls among the digits, which are all as wide as one another.
  const Case cases[] = {{"Zahlen 12345678901234567890", true}, {"Zahlen 123", false}};
  constexpr int kWidth = 160;
  const int left = TitleBarState::kInset + TitleBarState::kGripSize + TitleBarState::kGripGap;
  const int right = kWidth - TitleBarState::kInset;  // the area ends before this column
  TextStyle bold;
  bold.weight = 700;
  const double digit = measureTextWidth(QStringLiteral("0"), bold);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    document().loadState(CanvasState::create(
        makeDiagramList({DiagramModel::create({40, 40}, 1, kWidth, {.title = c.title})})));
    settle();
    const QImage image = renderBody();
    // The marks of the title from left to right, into the bar's right inset:
    // runs of columns with ink, each with the rows its ink spans.
    struct Mark {
      int from, to, top, bottom;
    };
    std::vector<Mark> marks;
    for (int x = left - 2; x < right + 6; ++x) {
      int top = -1, bottom = -1;
      for (int y = 4; y < 25; ++y) {
        if (qGray(at(image, x, y)) >= 128) continue;
        if (top < 0) top = y;
        bottom = y;
      }
      if (top < 0) continue;
      if (!marks.empty() && marks.back().to == x - 1) {
        Mark& mark = marks.back();
        mark = {mark.from, x, std::min(mark.top, top), std::max(mark.bottom, bottom)};
      } else {
        marks.push_back({x, x, top, bottom});
      }
    }
    ASSERT_GE(marks.size(), 4u);
    EXPECT_GE(marks.front().from, left);
    EXPECT_LT(marks.back().to, right);
    const auto isDot = [](const Mark& m) { return m.to - m.from <= 3 && m.bottom - m.top <= 3; };
    const auto last = marks.end() - 3;
    const bool endsWithDots = std::all_of(last, marks.end(), [&](const Mark& m) {
      return isDot(m) && std::abs(m.bottom - last->bottom) <= 1;
    });
    EXPECT_EQ(endsWithDots, c.cut);
    // The cut keeps what fits: less room is left than one more digit takes
    // (a pixel of it may be the dot's edge).
    if (c.cut) {
      EXPECT_LT(right - 1 - marks.back().to, digit + 1);
    }
  }
}

// A bar that is shown keeps its laid-out title only while the title and its
// room stay: after a rename or a resize it paints what a new bar paints.
TEST_F(DiagramPixelTest, ARenamedOrResizedBarPaintsAsANewOne) {
  struct Case {
    const char* name;
    std::function<void(CanvasNotifier&, const std::string& id)> change;
  };
  const Case cases[] = {
      {"renamed", [](CanvasNotifier& d, const std::string& id) { d.renameDiagram(id, "Zahlen 123"); }},
      {"narrowed", [](CanvasNotifier& d, const std::string& id) { d.setDiagramWidth(id, 160); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    document().loadState(CanvasState::create(makeDiagramList(
        {DiagramModel::create({40, 40}, 1, 400, {.title = "Zahlen 12345678901234567890"})})));
    settle();
    ui().clearSelection();
    const DiagramWidgetState* shown = frameOf();
    (void)renderBody();  // the bar has painted its title
    c.change(document(), only().id());
    settle();
    ASSERT_EQ(frameOf(), shown);  // the same bar, given the changed diagram
    const QImage changed = renderBody();
    document().loadState(CanvasState::create(makeDiagramList({DiagramModel::create(
        {40, 40}, 1, only().width(), {.title = only().title()})})));
    settle();
    ASSERT_NE(frameOf(), shown);
    EXPECT_TRUE(changed == renderBody());
  }
}

// Inside the rounded outline of radius 8 every pixel is opaque, outside it every
// pixel is transparent, at all four corners (the border lies inside the outline).
TEST_F(DiagramPixelTest, TheBodyHasCornersOfRadiusEight) {
  constexpr double kScale = 4;  // pixels per canvas unit, so a wrong radius shows
  const QImage image = renderBody(kScale);
  const double r = 8 * kScale;
  const int w = image.width(), h = image.height();
  ASSERT_EQ(w, 400 * kScale);
  int wrong = 0;
  int checked = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      // The centre of the nearest corner's arc; only pixels beyond it lie in a corner.
      const double ax = cx < w / 2.0 ? r : w - r, ay = cy < h / 2.0 ? r : h - r;
      if ((cx - ax) * (ax - w / 2.0) <= 0 || (cy - ay) * (ay - h / 2.0) <= 0) continue;
      const double d = std::hypot(cx - ax, cy - ay);
      const int alpha = qAlpha(image.pixel(x, y));
      if (d > r + 1.5) {
        ++checked;
        wrong += alpha != 0;
      } else if (d < r - 1.5) {
        ++checked;
        wrong += alpha != 255;
      }
    }
  }
  EXPECT_GT(checked, 4 * 700);
  EXPECT_EQ(wrong, 0);
}

// On the canvas the handle stands right of the body; the exported picture is
// the body alone, the same with or without the handle and a pending move.
TEST_F(DiagramPixelTest, TheWidthHandleAndAPendingMoveStayOutOfTheExportedImage) {
  DiagramWidgetState* frame = frameOf();
  WidthHandle* handle = frame->widthHandle();
  const QRectF row = frame->body()->sceneBoundingRect().united(handle->sceneBoundingRect());
  ASSERT_EQ(row.width(), 400 + 48);
  const auto strip = [&](const QImage& image) { return image.copy(400, 0, 48, image.height()); };
  const QImage shown = renderArea(row);
  handle->setVisible(false);
  const QImage hidden = renderArea(row);
  EXPECT_NE(strip(shown), strip(hidden));  // the render shows the handle
  const QImage alone = capture();
  handle->setVisible(true);

  frame->onDragUpdate(QPointF(30, 30));
  const QImage during = capture();
  frame->onDragEnd();
  ASSERT_FALSE(during.isNull());
  EXPECT_EQ(during.size(), frame->body()->size().toSize());
  EXPECT_EQ(during, alone);
}

}  // namespace
}  // namespace korvi::testing
