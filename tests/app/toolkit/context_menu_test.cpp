/*
 * Tests a context menu overlay opened over a widget that fills a window. Clicks go through the
 * window itself, so the overlay's mask and Qt's child lookup decide which widget gets each press.
 * The fixture's Beneath widget counts presses and clicks and feeds a gesture recogniser.
 * openBlockMenu opens a five-row menu whose actions and dismissal append to one shared log. The
 * tests cover card geometry, closing before the action runs, inert rows and row colours. They also
 * cover how outside taps, long presses, drags and other buttons are split between the menu and
 * what lies beneath, as well as stacked menus, pass-through, and the overlay layer's size and
 * visibility.
 */
#include "toolkit/context_menu.h"

#include "toolkit/animation.h"
#include "toolkit/gesture_recognizer.h"
#include "toolkit/overlay_layer.h"
#include "toolkit/text.h"

#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace korvi {
namespace {

// Counts the presses that reach it and the primary clicks it sees (a release
// inside it after a press), as a button counts them; and feeds a recogniser.
class Beneath : public QWidget {
 public:
  int leftPresses = 0;
  int rightPresses = 0;
  int leftClicks = 0;
  GestureRecognizer gestures;
  void mousePressEvent(QMouseEvent* e) override {
    (e->button() == Qt::LeftButton ? leftPresses : rightPresses)++;
    gestures.handle(e, this);
  }
  void mouseMoveEvent(QMouseEvent* e) override { gestures.handle(e, this); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // A left release counts as a click only when its position lies inside the widget's own rect.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) ++leftClicks;
    gestures.handle(e, this);
  }
};

class ContextMenuTest : public ::testing::Test {
 protected:
  // The child gets the window's whole rect, so any click the overlay does not take lands on
  // Beneath. Waiting for exposure makes sure the window handle exists before clicks are sent to
  // it.
  void SetUp() override {
    window.resize(400, 300);
    beneath = new Beneath;
    beneath->setParent(&window);
    beneath->setGeometry(window.rect());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // Real routing through the window: masks and child lookup apply.
  void click(QPointF windowPos, Qt::MouseButton button = Qt::LeftButton) {
    // The click is sent to the window handle rather than to a widget. processEvents then lets
    // queued work, such as a deferred close, run before the test checks anything.
    QTest::mouseClick(window.windowHandle(), button, {}, windowPos.toPoint());
    QCoreApplication::processEvents();
  }
  // Rows by index: 0 copy, 1 cut, 2 paste, 3 divider, 4 delete. Paste's action is null unless
  // canPaste is set, which makes it the disabled row. The last argument to open logs "dismiss".
  ContextMenuOverlay* openBlockMenu(QPointF at, bool canPaste = false) {
    std::vector<MenuItem> items = {
        {"content_copy", "Kopieren", [this] { log.push_back("copy"); }, {}},
        {"content_cut", "Ausschneiden", [this] { log.push_back("cut"); }, {}},
        {"content_paste", "Einfügen", canPaste ? std::function<void()>([this] { log.push_back("paste"); }) : nullptr, {}},
        MenuItem::divider(),
        {"delete_outline", "Löschen", [this] { log.push_back("delete"); }, kMenuRed},
    };
    return ContextMenuOverlay::open(beneath, at, std::move(items), {},
                                    [this] { log.push_back("dismiss"); });
  }

  // The window owns beneath through parenting, so the raw pointer is valid only while the fixture
  // lives.
  QWidget window;
  Beneath* beneath = nullptr;
  std::vector<std::string> log;
};

TEST_F(ContextMenuTest, CardSitsAtThePointerAsWideAsItsWidestRow) {
  QPointer<ContextMenuOverlay> menu = openBlockMenu({350.5, 260});
  TextStyle label;
  label.pixelSize = 14;
  // The width is the fixed 16, 18 and 12 before the label, plus the label "Ausschneiden" measured
  // at 14 px, plus 16 after it. The height is four 38-pixel rows plus the one-pixel divider, 153
  // in all.
  const double widest = 16 + 18 + 12 + measureTextWidth("Ausschneiden", label) + 16;
  // The top-left is the exact fractional point given to open, so the card is not snapped to whole
  // pixels.
  EXPECT_EQ(menu->cardRect().topLeft(), QPointF(350.5, 260));
  EXPECT_DOUBLE_EQ(menu->cardRect().width(), widest);
  EXPECT_DOUBLE_EQ(menu->rowRect(0).height(), 38);  // 10 + 18 icon + 10
  EXPECT_DOUBLE_EQ(menu->rowRect(3).height(), 1);   // the divider
  EXPECT_DOUBLE_EQ(menu->cardRect().height(), 4 * 38 + 1);
  // Not pulled back into the window: it runs past the bottom-right corner.
  EXPECT_GT(menu->cardRect().right(), window.width());
  EXPECT_GT(menu->cardRect().bottom(), window.height());
}

// Clicking the centre of the cut row must log "closed" before "cut", and the press must not reach
// the widget beneath.
TEST_F(ContextMenuTest, ItemClosesTheMenuBeforeItsAction) {
  QPointer<ContextMenuOverlay> menu = openBlockMenu({20, 20});
  menu->connect(menu, &ContextMenuOverlay::closed, [&] { log.push_back("closed"); });
  const QRectF cut = menu->rowRect(1);
  click(cut.center());
  EXPECT_EQ(log, (std::vector<std::string>{"closed", "cut"}));
  // The menu may delete itself after closing, so a null QPointer and a closed menu are both
  // accepted.
  EXPECT_TRUE(!menu || !menu->isOpen());
  EXPECT_EQ(beneath->leftPresses, 0);
}

// Covers all four cases. Row 2 is paste, disabled because canPaste is false, and row 3 is the
// divider. The click aims at the row's top edge so that the one-pixel divider is hit.
TEST_F(ContextMenuTest, DisabledItemAndDividerDismissUnlessTurnedOff) {
  for (bool dismiss : {true, false}) {
    for (int row : {2, 3}) {
      log.clear();
      QPointer<ContextMenuOverlay> menu = openBlockMenu({20, 20}, /*canPaste=*/false);
      // When true, a click on an inert row logs "dismiss" and closes the menu. When false, nothing
      // is logged and the menu stays open.
      menu->setInertRowsDismiss(dismiss);
      const QRectF rect = menu->rowRect(row);
      click(QPointF(rect.center().x(), rect.top()));  // the divider is one pixel high
      EXPECT_EQ(log, dismiss ? std::vector<std::string>{"dismiss"} : std::vector<std::string>{})
          << row << dismiss;
      EXPECT_EQ(menu && menu->isOpen(), !dismiss) << row << dismiss;
      // Closes any menu still open so that menus do not stack across iterations. The log is
      // cleared at the top of the loop, so whatever this close logs is never checked.
      if (menu) menu->close();
    }
  }
  EXPECT_EQ(beneath->leftPresses, 0);
}

// rowColor is static and needs no open menu. A null action gives onSurface at alpha 0.38, kMenuRed
// gives the fixed colour, and an empty colour gives plain onSurface.
TEST_F(ContextMenuTest, RowColours) {
  const MenuStyle style;
  const MenuItem disabled{"content_paste", "Einfügen", nullptr, {}};
  const MenuItem red{"delete", "Löschen", [] {}, kMenuRed};
  const MenuItem plain{"edit", "Umbenennen", [] {}, {}};
  QColor expectedDisabled = style.onSurface;
  expectedDisabled.setAlphaF(0.38);
  EXPECT_EQ(ContextMenuOverlay::rowColor(disabled, style), expectedDisabled);
  EXPECT_EQ(ContextMenuOverlay::rowColor(red, style), QColor::fromRgba(0xFFF44336));
  EXPECT_EQ(ContextMenuOverlay::rowColor(plain, style), style.onSurface);
}

// The press of an outside tap is delivered to beneath, which counts it and hands it to its
// recogniser. The rest of the tap is held back, so there is no click, no tap, and the recogniser
// is left not tracking.
TEST_F(ContextMenuTest, TapOutsideDismissesAndDoesNothingElse) {
  QPointer<ContextMenuOverlay> menu = openBlockMenu({20, 20});
  int taps = 0;
  beneath->gestures.onTap = [&](const PointerDetails&) { ++taps; };
  click({300, 200});
  EXPECT_EQ(log, std::vector<std::string>{"dismiss"});
  // The press reached beneath, the tap did not: no click, no recognised tap.
  EXPECT_EQ(beneath->leftPresses, 1);
  EXPECT_EQ(beneath->leftClicks, 0);
  EXPECT_EQ(taps, 0);
  EXPECT_FALSE(beneath->gestures.isTracking());
  EXPECT_TRUE(!menu || !menu->isOpen());
  // With the menu gone the next tap lands beneath.
  click({300, 200});
  EXPECT_EQ(beneath->leftClicks, 1);
  EXPECT_EQ(taps, 1);
}

TEST_F(ContextMenuTest, LongPressesAndDragsBeneathWorkAndKeepTheMenu) {
  double now = 0;
  // A fake clock lets the test step the 500 ms long press by hand: nothing fires at 499 ms, "long"
  // fires at 500. It is set back to the real clock at the end for later tests.
  AnimationClock::setForTesting([&] { return now; });
  std::vector<std::string> beneathLog;
  beneath->gestures.onTap = [&](const PointerDetails&) { beneathLog.push_back("tap"); };
  beneath->gestures.onLongPress = [&](const PointerDetails&) { beneathLog.push_back("long"); };
  beneath->gestures.onDragEnd = [&](const PointerDetails&) { beneathLog.push_back("drag"); };
  QPointer<ContextMenuOverlay> menu = openBlockMenu({20, 20});

  QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, QPoint(300, 200));
  now += 499;
  GestureRecognizer::tickLongPresses();
  EXPECT_TRUE(beneathLog.empty());
  now += 1;
  GestureRecognizer::tickLongPresses();
  QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, QPoint(300, 200));
  QCoreApplication::processEvents();
  EXPECT_EQ(beneathLog, std::vector<std::string>{"long"});
  EXPECT_TRUE(menu && menu->isOpen());

  // A 40-pixel drag beneath the menu ends as "drag". Neither this nor the long press closes the
  // menu or logs anything in the menu's log.
  QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, QPoint(300, 200));
  QTest::mouseMove(window.windowHandle(), QPoint(340, 200));
  QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, QPoint(340, 200));
  QCoreApplication::processEvents();
  EXPECT_EQ(beneathLog, (std::vector<std::string>{"long", "drag"}));
  EXPECT_TRUE(menu && menu->isOpen());
  EXPECT_TRUE(log.empty());
  AnimationClock::setForTesting({});
}

// A right click outside the menu reaches beneath and leaves the menu open. A second menu opened on
// top is closed alone by the next outside left click, and the first closes only on the click after
// that. Neither left click reaches beneath as a click.
TEST_F(ContextMenuTest, OtherButtonsReachWhatLiesBeneathAndMenusStack) {
  QPointer<ContextMenuOverlay> first = openBlockMenu({20, 20});
  click({300, 200}, Qt::RightButton);
  EXPECT_EQ(beneath->rightPresses, 1);
  EXPECT_TRUE(first->isOpen());

  QPointer<ContextMenuOverlay> second = openBlockMenu({200, 100});
  click({380, 280});  // outside both: the topmost closes
  EXPECT_TRUE(!second || !second->isOpen());
  // Checked with ASSERT so that the next line never dereferences a null first.
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isOpen());
  click({380, 280});
  EXPECT_TRUE(!first || !first->isOpen());
  EXPECT_EQ(log, (std::vector<std::string>{"dismiss", "dismiss"}));
  EXPECT_EQ(beneath->leftClicks, 0);
}

// With pass-through on, one outside tap both dismisses the menu and completes as a click on
// beneath.
TEST_F(ContextMenuTest, PassThroughMenuLetsTheOutsideTapGoOn) {
  QPointer<ContextMenuOverlay> menu = openBlockMenu({20, 20});
  menu->setOutsideTapsPassThrough(true);
  click({300, 200});
  EXPECT_EQ(beneath->leftClicks, 1);
  EXPECT_EQ(log, std::vector<std::string>{"dismiss"});
}

// OverlayLayer::of gives one shared layer for the window and for its descendant. The layer is
// visible while a menu is open, matches the window's rect after a resize, and hides once its only
// menu closes.
TEST_F(ContextMenuTest, OverlayFollowsTheWindowAndHidesWhenEmpty) {
  OverlayLayer* overlay = OverlayLayer::of(beneath);
  EXPECT_EQ(overlay, OverlayLayer::of(&window));
  QPointer<ContextMenuOverlay> menu = openBlockMenu({20, 20});
  EXPECT_TRUE(overlay->isVisible());
  window.resize(500, 350);
  QCoreApplication::processEvents();
  EXPECT_EQ(overlay->geometry(), window.rect());
  menu->close();
  QCoreApplication::processEvents();
  EXPECT_FALSE(overlay->isVisible());
}

}  // namespace
}  // namespace korvi
