// The tour over the real main screen: its targets, the input it takes while it
// runs and gives back after "Fertig", and the zoom step in narrow windows.
#include <QScreen>
#include <gtest/gtest.h>

#include "app/korvi_app.h"
#include "providers/tutorial_provider.h"
#include "tour_fixture.h"
#include "widgets/sidebar/sidebar_widget.h"
#include "widgets/toolbar/toolbar_button.h"
#include "widgets/toolbar/toolbar_widget.h"
#include "widgets/tutorial/tutorial_keys.h"
#include "widgets/tutorial/tutorial_overlay.h"

namespace korvi {
namespace {

using testing::settle;
using testing::waitUntil;

// Builds a real MainScreenState in a fresh provider scope and reaches the tutorial overlay through
// its tour layer. A test may call showAt twice, and each call replaces the scope and the screen.
class TourOnMainScreen : public ::testing::Test {
 protected:
  void showAt(int w, int h) {
    scope = testing::makeScope();
    screen = std::make_unique<MainScreenState>(*scope);
    screen->resize(w, h);
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    overlay = qobject_cast<TutorialOverlayState*>(screen->tourLayer());
    ASSERT_NE(overlay, nullptr);
  }

  // Restarts the tour and advances `step` times, so the index is absolute, not relative to the
  // current step. settle lets layout and the overlay catch up.
  void goTo(int step) {
    tour().start();
    for (int i = 0; i < step; ++i) tour().advance();
    settle();
  }

  TutorialNotifier& tour() { return scope->read(tutorialProvider); }

  // Returns the target's box in overlay coordinates, grown by 5 px on each side to match the hole
  // the overlay reports. A missing or empty box gives nullopt.
  std::optional<QRectF> inflatedBox(const GlobalViewKey& key) {
    const std::optional<QRect> box = key.currentBox(overlay);
    if (!box || box->isEmpty()) return std::nullopt;
    return QRectF(*box).adjusted(-5, -5, 5, 5);
  }

  void click(QPoint inScreen) {
    // The click goes through the window handle, so it lands on whichever widget is topmost at that
    // point, the overlay included; one frame runs afterwards.
    QTest::mouseClick(screen->windowHandle(), Qt::LeftButton, Qt::NoModifier, inScreen);
    testing::runFrames(1);
  }

  QPoint centreOf(QWidget* widget) {
    return widget->mapTo(screen.get(), widget->rect().center());
  }

  std::unique_ptr<ProviderScope> scope;
  std::unique_ptr<MainScreenState> screen;
  TutorialOverlayState* overlay = nullptr;
};

TEST_F(TourOnMainScreen, PaletteStepStandsRightOfTheColumnAndCanvasStepIsCentred) {
  showAt(1000, 700);
  goTo(1);
  // The palette column spans x 0–200 and y 56–700. Grown by 5 px it gives (−5, 51)–(205, 705), and
  // the card starts 16 px right of the hole, at 205 + 16 = 221.
  EXPECT_TRUE(sameRect(overlay->targetRect(), QRectF(QPointF(-5, 51), QPointF(205, 705))));
  EXPECT_DOUBLE_EQ(overlay->cardRect().left(), 221);
  EXPECT_DOUBLE_EQ(overlay->cardRect().top(), 51);

  goTo(6);
  ASSERT_TRUE(overlay->targetRect().has_value());
  EXPECT_TRUE(sameRect(overlay->targetRect(), inflatedBox(TutorialKeys::canvas())));
  // The canvas step centres its card on the 1000x700 window, at (500, 350).
  EXPECT_DOUBLE_EQ(overlay->cardRect().center().x(), 500);
  EXPECT_NEAR(overlay->cardRect().center().y(), 350, 0.5);
}

TEST_F(TourOnMainScreen, NarrowPaletteStripGetsTheCardBelowIt) {
  showAt(500, 700);
  goTo(1);
  const std::optional<QRectF> strip = overlay->targetRect();
  ASSERT_TRUE(strip.has_value());
  // At 500 px wide the palette is a strip, and its hole is the strip height plus 5 px above and
  // below. The card sits 16 px under it and keeps the 380 px width.
  EXPECT_DOUBLE_EQ(strip->height(), SidebarWidget::kStripHeight + 10);
  EXPECT_DOUBLE_EQ(overlay->cardRect().top(), strip->bottom() + 16);
  EXPECT_DOUBLE_EQ(overlay->cardRect().width(), 380);
}

TEST_F(TourOnMainScreen, NarrowWindowsStartTheTourFromTheToolbar) {
  showAt(500, 700);
  auto* toolbar = qobject_cast<ToolbarWidget*>(screen->toolbar());
  ASSERT_NE(toolbar, nullptr);
  ASSERT_TRUE(toolbar->tourButton()->isVisible());
  click(centreOf(toolbar->tourButton()));
  // State 0 is the first step, so the toolbar button started the tour.
  EXPECT_EQ(tour().state(), 0);
  EXPECT_TRUE(overlay->isVisible());
}

TEST_F(TourOnMainScreen, ZoomStepHasNoTargetInWindowsNarrowerThan750) {
  showAt(700, 600);
  goTo(5);
  // Below 750 px the zoom step has no target, so the card centres in the 700 px window, at x 350.
  EXPECT_FALSE(overlay->targetRect().has_value());
  EXPECT_DOUBLE_EQ(overlay->cardRect().center().x(), 350);

  showAt(1200, 700);
  goTo(5);
  ASSERT_TRUE(overlay->targetRect().has_value());
  EXPECT_TRUE(sameRect(overlay->targetRect(), inflatedBox(TutorialKeys::zoom())));
}

TEST_F(TourOnMainScreen, TakesEveryClickWhileRunningAndGivesThemBackAfterFertig) {
  showAt(1000, 700);
  auto* tourButton = screen->sidebar()->findChild<TutorialButton*>();
  ASSERT_NE(tourButton, nullptr);
  const QPoint onTourButton = centreOf(tourButton);

  goTo(3);
  // While the tour runs, the overlay is the widget under the sidebar's tour button, so the click
  // below leaves the state at 3 instead of restarting the tour.
  EXPECT_EQ(screen->childAt(onTourButton), overlay);
  click(onTourButton);
  EXPECT_EQ(tour().state(), 3);
  // Neither the lit hole nor the canvas below pass a click or wheel on.
  goTo(6);
  // The matrix is captured to show that neither the canvas click nor the wheel panned or zoomed
  // the view.
  const QTransform before = screen->transformation().matrix();
  const QPoint onCanvas = centreOf(screen->canvas()) + QPoint(0, 200);
  click(onCanvas);
  QWheelEvent wheel(QPointF(onCanvas), screen->mapToGlobal(QPointF(onCanvas)), QPoint(),
                    QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  // The wheel goes to whatever widget is topmost at that point, which must be the overlay, so the
  // canvas never receives it.
  QApplication::sendEvent(screen->childAt(onCanvas), &wheel);
  EXPECT_EQ(screen->transformation().matrix(), before);
  EXPECT_EQ(tour().state(), 6);

  goTo(9);
  ASSERT_NE(overlay->card(), nullptr);
  QAbstractButton* done = overlay->card()->nextButton();
  ASSERT_NE(done, nullptr);
  ASSERT_EQ(done->text(), "Fertig");
  click(centreOf(done));
  // "Fertig" ends the tour, and after settle the real tour button is topmost again, so a click
  // restarts the tour at step 0.
  EXPECT_EQ(tour().state(), std::nullopt);
  settle();
  EXPECT_EQ(screen->childAt(onTourButton), tourButton);
  click(onTourButton);
  EXPECT_EQ(tour().state(), 0);
}

}  // namespace
}  // namespace korvi
