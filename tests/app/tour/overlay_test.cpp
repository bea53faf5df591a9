// The overlay on its own: the card's buttons per step, moving through the tour,
// the hole following a target that moved, very low overlays and the steps' texts.
#include "widgets/tutorial/tutorial_overlay.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "providers/tutorial_provider.h"
#include "tour_fixture.h"
#include "widgets/tutorial/tutorial_illustrations.h"
#include "widgets/tutorial/tutorial_keys.h"
#include "widgets/tutorial/tutorial_steps.h"

namespace korvi {
namespace {

using testing::settle;
using testing::waitUntil;

class TourOverlay : public ::testing::Test {
 protected:
  void SetUp() override {
    scope = testing::makeScope();
    host = std::make_unique<QWidget>();
    host->resize(1000, 700);
    overlay = new TutorialOverlayState(*scope, host.get());
    overlay->setGeometry(host->rect());
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
  }

  TutorialNotifier& tour() { return scope->read(tutorialProvider); }

  std::unique_ptr<ProviderScope> scope;
  std::unique_ptr<QWidget> host;
  TutorialOverlayState* overlay = nullptr;
};

TEST_F(TourOverlay, HiddenWithoutTourAndVeiledWithOne) {
  EXPECT_TRUE(overlay->isHidden());
  EXPECT_EQ(overlay->card(), nullptr);
  tour().start();
  EXPECT_TRUE(overlay->isVisible());
  ASSERT_NE(overlay->card(), nullptr);
  // The first step has no target: full veil, centred card.
  EXPECT_FALSE(overlay->targetRect().has_value());
  const QRectF card = overlay->cardRect();
  EXPECT_DOUBLE_EQ(card.center().x(), 500);
  EXPECT_DOUBLE_EQ(card.width(), 380);
  EXPECT_EQ(overlay->card()->panelGeometry(), card.toRect());
  tour().finish();
  EXPECT_TRUE(overlay->isHidden());
  EXPECT_EQ(overlay->card(), nullptr);
}

struct ButtonCase {
  int advances;
  QString counter;
  bool skip;
  bool back;
  QString next;
};

TEST_F(TourOverlay, ButtonsOnFirstMiddleAndLastStep) {
  const ButtonCase cases[] = {
      {0, "1/10", true, false, "Weiter"},
      {4, "5/10", true, true, "Weiter"},
      {9, "10/10", false, true, "Fertig"},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.advances);
    tour().start();
    for (int i = 0; i < c.advances; ++i) tour().advance();
    TutorialCard* card = overlay->card();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->index(), c.advances);
    EXPECT_EQ(card->total(), 10);
    EXPECT_EQ(card->skipButton() != nullptr, c.skip);
    EXPECT_EQ(card->backButton() != nullptr, c.back);
    ASSERT_NE(card->nextButton(), nullptr);
    EXPECT_EQ(card->nextButton()->text(), c.next);
    if (card->skipButton()) {
      EXPECT_EQ(card->skipButton()->text(), "Überspringen");
    }
    if (card->backButton()) {
      EXPECT_EQ(card->backButton()->text(), "Zurück");
    }
  }
}

TEST_F(TourOverlay, ButtonsMoveThroughTheTourAndEndIt) {
  tour().start();
  overlay->card()->nextButton()->click();
  EXPECT_EQ(tour().state(), 1);
  overlay->card()->backButton()->click();
  EXPECT_EQ(tour().state(), 0);
  EXPECT_EQ(overlay->card()->backButton(), nullptr);

  overlay->card()->skipButton()->click();
  EXPECT_EQ(tour().state(), std::nullopt);
  EXPECT_TRUE(overlay->isHidden());

  tour().start();
  for (int i = 0; i < 9; ++i) overlay->card()->nextButton()->click();
  EXPECT_EQ(tour().state(), 9);
  overlay->card()->nextButton()->click();  // "Fertig"
  EXPECT_EQ(tour().state(), std::nullopt);
  settle();  // the pressed card goes after its handler, without harm
}

TEST_F(TourOverlay, IndexBeyondTheLastShowsTheLastStep) {
  tour().start();
  for (int i = 0; i < 12; ++i) tour().advance();
  TutorialCard* card = overlay->card();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->step().title, "Fertig!");
  EXPECT_TRUE(card->isLast());
  EXPECT_EQ(card->index(), 12);
}

TEST_F(TourOverlay, HoleFollowsATargetThatMovedBeforeTheFrame) {
  auto* palette = new QWidget;
  auto* keyed = new KeyedView(TutorialKeys::sidebar(), palette, host.get());
  keyed->setGeometry(0, 56, 200, 644);
  keyed->show();
  overlay->raise();
  tour().start();
  tour().advance();  // the palette step
  EXPECT_TRUE(sameRect(overlay->targetRect(), QRectF(QPointF(-5, 51), QPointF(205, 705))));
  EXPECT_DOUBLE_EQ(overlay->cardRect().left(), 221);
  EXPECT_DOUBLE_EQ(overlay->cardRect().top(), 51);

  keyed->setGeometry(0, 56, 100, 300);
  ASSERT_TRUE(waitUntil([&] {
    return sameRect(overlay->targetRect(), QRectF(QPointF(-5, 51), QPointF(105, 361)));
  }));
  EXPECT_DOUBLE_EQ(overlay->cardRect().left(), 121);
  EXPECT_TRUE(sameRect(overlay->spotlight().targetRect, overlay->targetRect()));

  delete keyed;  // no view carries the key any more
  tour().back();
  tour().advance();
  EXPECT_FALSE(overlay->targetRect().has_value());
}

TEST_F(TourOverlay, LowOverlaysKeepAScrollingCardInside) {
  for (int height : {120, 40}) {
    SCOPED_TRACE(height);
    host->resize(1000, height);
    overlay->setGeometry(host->rect());
    tour().start();
    TutorialCard* card = overlay->card();
    ASSERT_NE(card, nullptr);
    const QRect panel = card->panelGeometry();
    EXPECT_GT(panel.height(), 0);
    EXPECT_TRUE(overlay->rect().contains(panel));
    QScrollBar* bar = card->scrollArea()->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    // No classic bar with arrows: the thin one over the content's right edge.
    EXPECT_FALSE(bar->isVisible());
    QScrollBar* thin = card->scrollBar();
    ASSERT_NE(thin, nullptr);
    EXPECT_TRUE(thin->isVisible());
    EXPECT_EQ(thin->width(), 8);
    EXPECT_EQ(thin->geometry().right(), card->scrollArea()->width() - 1);
    EXPECT_EQ(card->scrollArea()->viewport()->width(), card->scrollArea()->width());
    if (height < 120) continue;
    // The buttons are reachable by scrolling.
    bar->setValue(bar->maximum());
    QAbstractButton* next = card->nextButton();
    QWidget* viewport = card->scrollArea()->viewport();
    EXPECT_TRUE(viewport->rect().contains(next->mapTo(viewport, next->rect().center())));
    tour().finish();
  }
}

TEST(TourSteps, TitlesTargetsAndMendedTexts) {
  const std::vector<TutorialStep>& steps = tutorialSteps();
  ASSERT_EQ(steps.size(), 10u);
  EXPECT_EQ(&steps, &tutorialSteps());
  const GlobalViewKey* targets[] = {nullptr,
                                    &TutorialKeys::sidebar(),
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    &TutorialKeys::zoom(),
                                    &TutorialKeys::canvas(),
                                    &TutorialKeys::undoRedo(),
                                    &TutorialKeys::fileActions(),
                                    nullptr};
  const bool pictures[] = {false, true, true, true, true, true, false, false, false, false};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].targetKey, targets[i]) << i;
    EXPECT_EQ(static_cast<bool>(steps[i].illustration), pictures[i]) << i;
  }
  EXPECT_EQ(steps[5].title, "Verschieben, Breite und Zoom");
  // Step 1: the low opening quote, then a straight closing one, and the en dash.
  EXPECT_TRUE(steps[0].body.endsWith(
      QString::fromUtf8("Funktionen \u2013 mit \u201E\u00DCberspringen\" kannst du sie "
                        "jederzeit beenden.")));
  EXPECT_TRUE(steps[0].body.contains("Nassi-Shneiderman"));
  // Nothing promises a click on a tile or automatic saving.
  EXPECT_FALSE(steps[1].body.contains("Ein Klick"));
  // With the click sentence gone, the drag sentence names what it drags.
  EXPECT_EQ(steps[1].body,
            QString::fromUtf8("Hier findest du die vier Bausteine: Anweisung, Schleife, "
                              "Alternative und Funktionsaufruf. Per Drag & Drop ziehst du einen "
                              "Baustein an eine beliebige Stelle \u2013 die blau blinkende Linie "
                              "zeigt dabei die Einfügeposition."));
  EXPECT_TRUE(steps[8].body.endsWith("direkt in die Zwischenablage."));
  EXPECT_FALSE(steps[8].body.contains("Browser"));
}

TEST(TourIllustrations, FixedSizesAndTheFalseLabelFromTheRightEdge) {
  TutorialDragIllustration drag;
  EXPECT_EQ(drag.barRect().size(), QSize(260, 3));
  // The chip's panel ends 6 px beyond the boxes' right edge.
  const QRect chip = drag.chip()->geometry().adjusted(
      shadowReach(4), shadowReach(4), -shadowReach(4), -shadowReach(4));
  EXPECT_EQ(chip.left() + chip.width(), TutorialDragIllustration::kSideMargin + 266);
  EXPECT_EQ(chip.top(), 14);

  IllustrationFrame frame(new TutorialAlternativeIllustration);
  EXPECT_EQ(frame.heightForWidth(300), 76 + 28);
  frame.resize(300, frame.heightForWidth(300));
  frame.show();
  EXPECT_EQ(frame.content()->geometry(), QRect(20, 14, 260, 76));

  // "False" starts 32 px left of the right edge whatever the width.
  for (int w : {260, 400}) {
    QImage image(w, 76, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    AlternativePainter().paint(&p, QSizeF(w, 76));
    p.end();
    int firstInk = -1;
    for (int x = static_cast<int>(0.58 * w) + 10; x < w - 1 && firstInk < 0; ++x)
      for (int y = 30; y < 40; ++y)
        if (qRed(image.pixel(x, y)) < 100 && qBlue(image.pixel(x, y)) < 100) {
          firstInk = x;
          break;
        }
    EXPECT_GE(firstInk, w - 32);
    EXPECT_LE(firstInk, w - 30);
    // The split handle at the apex.
    EXPECT_EQ(image.pixel(static_cast<int>(0.58 * w) + 3, 42 + 3), 0xFFB3D4F5u);
  }
}

TEST(TourIllustrations, TheWidthHandleShowsTwoSeparateStrokes) {
  // "∥" at 12 px: across the handle's middle row, two dark runs with a light gap.
  TutorialResizeIllustration illustration;
  illustration.resize(illustration.sizeHint());
  const QImage image = illustration.grab().toImage();
  const QRectF handle = illustration.handleRect();
  const int y = static_cast<int>(handle.center().y());
  int runs = 0;
  bool inRun = false;
  int darkest = 255;
  for (int x = static_cast<int>(handle.left()) + 2; x < static_cast<int>(handle.right()) - 2; ++x) {
    const int red = qRed(image.pixel(x, y));
    darkest = std::min(darkest, red);
    const bool dark = red < 150;
    if (dark && !inRun) ++runs;
    inRun = dark;
  }
  EXPECT_EQ(runs, 2);
  EXPECT_LT(darkest, 90);  // strokes in the handle's blue, not a pale bar
  // Drawn in the bundled family, not in whatever a machine falls back to.
  EXPECT_EQ(TutorialResizeIllustration::signStyle().family, signFontFamily());
}

}  // namespace
}  // namespace korvi
