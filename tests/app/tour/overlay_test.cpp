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

// The overlay is placed over a plain 1000x700 host with no main screen, so any target a test
// needs, it creates itself as a KeyedView.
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
  // Clicks a button of the card shown; a missing card or button fails the test.
  void press(QAbstractButton* (TutorialCard::*button)() const) {
    TutorialCard* card = overlay->card();
    ASSERT_NE(card, nullptr);
    QAbstractButton* target = (card->*button)();
    ASSERT_NE(target, nullptr);
    target->click();
  }

  std::unique_ptr<ProviderScope> scope;
  std::unique_ptr<QWidget> host;
  TutorialOverlayState* overlay = nullptr;
};

TEST_F(TourOverlay, HiddenWithoutTourAndVeiledWithOne) {
  EXPECT_TRUE(overlay->isHidden());
  EXPECT_EQ(overlay->card(), nullptr);
  // Starting the tour is enough to show the overlay and build a card; no explicit show call is
  // made.
  tour().start();
  EXPECT_TRUE(overlay->isVisible());
  ASSERT_NE(overlay->card(), nullptr);
  // The first step has no target: full veil, centred card.
  EXPECT_FALSE(overlay->targetRect().has_value());
  const QRectF card = overlay->cardRect();
  EXPECT_DOUBLE_EQ(card.center().x(), 500);
  EXPECT_DOUBLE_EQ(card.width(), 380);
  // The card widget's panel lies exactly on the rounded cardRect the overlay reports.
  EXPECT_EQ(overlay->card()->panelGeometry(), card.toRect());
  tour().finish();
  EXPECT_TRUE(overlay->isHidden());
  EXPECT_EQ(overlay->card(), nullptr);
}

// One expectation per number of advances: the step label, whether the skip and back buttons exist,
// and the next button's text.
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
    // Every case restarts the tour, so the advances count from step 0 of the 10 steps.
    tour().start();
    for (int i = 0; i < c.advances; ++i) tour().advance();
    TutorialCard* card = overlay->card();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->index(), c.advances);
    EXPECT_EQ(card->total(), 10);
    // On the first step there is skip but no back; in the middle, both; on the last, back but no
    // skip, and next reads "Fertig".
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
  ASSERT_NO_FATAL_FAILURE(press(&TutorialCard::nextButton));
  EXPECT_EQ(tour().state(), 1);
  ASSERT_NO_FATAL_FAILURE(press(&TutorialCard::backButton));
  EXPECT_EQ(tour().state(), 0);
  ASSERT_NE(overlay->card(), nullptr);
  // Going back to step 0 removes the back button from the rebuilt card.
  EXPECT_EQ(overlay->card()->backButton(), nullptr);

  // Skip ends the tour at once: the state becomes nullopt and the overlay hides.
  ASSERT_NO_FATAL_FAILURE(press(&TutorialCard::skipButton));
  EXPECT_EQ(tour().state(), std::nullopt);
  EXPECT_TRUE(overlay->isHidden());

  tour().start();
  // Nine presses reach the last index, 9; the tenth press, on "Fertig", ends the tour.
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NO_FATAL_FAILURE(press(&TutorialCard::nextButton));
    ASSERT_EQ(tour().state(), i + 1);
  }
  ASSERT_NE(overlay->card(), nullptr);
  EXPECT_EQ(overlay->card()->nextButton()->text(), "Fertig");
  ASSERT_NO_FATAL_FAILURE(press(&TutorialCard::nextButton));
  EXPECT_EQ(tour().state(), std::nullopt);
  settle();  // the pressed card goes after its handler, without harm
}

TEST_F(TourOverlay, IndexBeyondTheLastShowsTheLastStep) {
  tour().start();
  // Twelve advances leave index 12 stored, yet the card falls back to the last step's content and
  // reports isLast.
  for (int i = 0; i < 12; ++i) tour().advance();
  TutorialCard* card = overlay->card();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->step().title, "Fertig!");
  EXPECT_TRUE(card->isLast());
  EXPECT_EQ(card->index(), 12);
}

TEST_F(TourOverlay, HoleFollowsATargetThatMovedBeforeTheFrame) {
  auto* palette = new QWidget;
  // The KeyedView carries the sidebar key for the palette widget, and the host owns it; its
  // geometry copies the main screen's palette column.
  auto* keyed = new KeyedView(TutorialKeys::sidebar(), palette, host.get());
  keyed->setGeometry(0, 56, 200, 644);
  keyed->show();
  // Raising keeps the overlay above the sibling just added, so it still covers the host.
  overlay->raise();
  tour().start();
  tour().advance();  // the palette step
  EXPECT_TRUE(sameRect(overlay->targetRect(), QRectF(QPointF(-5, 51), QPointF(205, 705))));
  EXPECT_DOUBLE_EQ(overlay->cardRect().left(), 221);
  EXPECT_DOUBLE_EQ(overlay->cardRect().top(), 51);

  // Shrinking the view to 100x300 must move the hole to (−5, 51)–(105, 361) and the card to 105 +
  // 16 = 121 once the overlay's next frame runs; waitUntil polls for that.
  keyed->setGeometry(0, 56, 100, 300);
  ASSERT_TRUE(waitUntil([&] {
    return sameRect(overlay->targetRect(), QRectF(QPointF(-5, 51), QPointF(105, 361)));
  }));
  EXPECT_DOUBLE_EQ(overlay->cardRect().left(), 121);
  // The painted spotlight uses the same rect as the reported target.
  EXPECT_TRUE(sameRect(overlay->spotlight().targetRect, overlay->targetRect()));

  delete keyed;  // no view carries the key any more
  // Going back and forward again rebuilds the step, and with no view carrying the key it gets no
  // target rect.
  tour().back();
  tour().advance();
  EXPECT_FALSE(overlay->targetRect().has_value());
}

TEST_F(TourOverlay, LowOverlaysKeepAScrollingCardInside) {
  // 120 px leaves room to scroll down to the buttons; 40 px only checks that the card stays inside
  // the overlay. Only the 120 px pass finishes its tour, and it runs first.
  for (int height : {120, 40}) {
    SCOPED_TRACE(height);
    host->resize(1000, height);
    // The overlay is a plain child with no layout, so its geometry must follow the host's resize
    // by hand.
    overlay->setGeometry(host->rect());
    tour().start();
    TutorialCard* card = overlay->card();
    ASSERT_NE(card, nullptr);
    const QRect panel = card->panelGeometry();
    EXPECT_GT(panel.height(), 0);
    EXPECT_TRUE(overlay->rect().contains(panel));
    QScrollBar* bar = card->scrollArea()->verticalScrollBar();
    // A maximum above 0 shows the content is taller than the panel and scrolls.
    EXPECT_GT(bar->maximum(), 0);
    // No classic bar with arrows: the thin one over the content's right edge.
    EXPECT_FALSE(bar->isVisible());
    QScrollBar* thin = card->scrollBar();
    ASSERT_NE(thin, nullptr);
    EXPECT_TRUE(thin->isVisible());
    EXPECT_EQ(thin->width(), 8);
    EXPECT_EQ(thin->geometry().right(), card->scrollArea()->width() - 1);
    // The thin 8 px bar lies over the content's right edge, so the viewport keeps the scroll
    // area's full width and no room is set aside for the bar.
    EXPECT_EQ(card->scrollArea()->viewport()->width(), card->scrollArea()->width());
    if (height < 120) continue;
    // The buttons are reachable by scrolling.
    bar->setValue(bar->maximum());
    QAbstractButton* next = card->nextButton();
    QWidget* viewport = card->scrollArea()->viewport();
    // After scrolling to the bottom, the next button's centre lies inside the viewport.
    EXPECT_TRUE(viewport->rect().contains(next->mapTo(viewport, next->rect().center())));
    tour().finish();
  }
}

TEST(TourSteps, TitlesBodiesTargetsAndPictures) {
  const std::vector<TutorialStep>& steps = tutorialSteps();
  ASSERT_EQ(steps.size(), 10u);
  // The address check shows every call returns the same vector, not a fresh copy.
  EXPECT_EQ(&steps, &tutorialSteps());
  const struct {
    const char* title;
    const char* body;  // step 1: the second sentence; its first is our own wording
    const GlobalViewKey* target;
    bool picture;
  } expected[] = {
      {"Willkommen beim Korvi-Designer!",
       "Diese kurze Tour zeigt dir die wichtigsten Funktionen \u2013 mit \u201E\u00DCberspringen\" "
       "kannst du sie jederzeit beenden.",
       nullptr, false},
      // A click on a tile adds nothing, so the step speaks of the drag alone and
      // names what it drags.
      {"Die Bausteine",
       "Hier findest du die vier Bausteine: Anweisung, Schleife, Alternative und Funktionsaufruf. "
       "Per Drag & Drop ziehst du einen Baustein an eine beliebige Stelle \u2013 die blau "
       "blinkende Linie zeigt dabei die Einf\u00FCgeposition.",
       &TutorialKeys::sidebar(), true},
      {"Texte bearbeiten",
       "Klicke einfach auf ein Element oder den Titel, um den Text zu bearbeiten. Mit Enter "
       "best\u00E4tigst du, mit Esc brichst du ab. Einen Zeilenumbruch f\u00FCgst du mit "
       "Strg+Enter oder Alt+Enter ein.",
       nullptr, true},
      {"Alternative: True und False",
       "Die Alternative verzweigt in einen True- und einen False-Zweig. Ziehe Bausteine einfach "
       "in den gew\u00FCnschten Zweig \u2013 er wird beim Ziehen blau hervorgehoben. Mit dem "
       "runden Griffpunkt verschiebst du die Trennlinie zwischen den Zweigen.",
       nullptr, true},
      {"Das Kontextmen\u00FC",
       "Halte ein Element gedr\u00FCckt, um sein Kontextmen\u00FC zu \u00F6ffnen: Kopieren, "
       "Ausschneiden oder L\u00F6schen. Kopierte Elemente f\u00FCgst du mit Strg+V (oder dem "
       "Einf\u00FCgen-Symbol in der Toolbar) an einer beliebigen Stelle wieder ein.",
       nullptr, true},
      {"Verschieben, Breite und Zoom",
       "Verschiebe ein Struktogramm, indem du es an seiner Titelleiste ziehst. Der Griff rechts "
       "daneben \u00E4ndert die Breite. Zoomen kannst du mit dem Mausrad \u2013 ein Klick auf die "
       "Prozentanzeige setzt den Zoom zur\u00FCck.",
       &TutorialKeys::zoom(), true},
      {"Neues Struktogramm",
       "Halte eine freie Stelle der Zeichenfl\u00E4che gedr\u00FCckt, um das Canvas-Men\u00FC zu "
       "\u00F6ffnen. Dort legst du neue Struktogramme an, f\u00FCgst kopierte ein oder leerst die "
       "ganze Fl\u00E4che.",
       &TutorialKeys::canvas(), false},
      {"R\u00FCckg\u00E4ngig & Wiederholen",
       "Mit den Pfeilen machst du jede \u00C4nderung r\u00FCckg\u00E4ngig oder stellst sie wieder "
       "her. Kopieren und Einf\u00FCgen geht auch per Tastatur: Strg+C und Strg+V.",
       &TutorialKeys::undoRedo(), false},
      // The editor saves nothing by itself: no word of automatic saving.
      {"Speichern & Exportieren",
       "Speichere deine Arbeit als JSON-Datei und \u00F6ffne sie sp\u00E4ter wieder. Exportiere "
       "Struktogramme als PNG oder PDF oder kopiere sie direkt in die Zwischenablage.",
       &TutorialKeys::fileActions(), false},
      {"Fertig!",
       "Viel Spa\u00DF beim Erstellen deiner Struktogramme! Du kannst diese Tour jederzeit "
       "\u00FCber den Tutorial-Knopf in der Seitenleiste erneut starten.",
       nullptr, false},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(steps[i].title.toStdString(), expected[i].title);
    // Keys are compared by address, so each step must point at the very object its TutorialKeys
    // accessor returns.
    EXPECT_EQ(steps[i].targetKey, expected[i].target);
    EXPECT_EQ(static_cast<bool>(steps[i].illustration), expected[i].picture);
    // Step 1's body is checked separately below, because only its second sentence is fixed.
    if (i > 0) {
      EXPECT_EQ(steps[i].body.toStdString(), expected[i].body);
    }
  }
  // Step 1: one sentence that names the notation after its inventors, then the
  // second one exactly.
  const QString second = QString::fromUtf8(expected[0].body);
  ASSERT_TRUE(steps[0].body.endsWith(QLatin1Char(' ') + second)) << steps[0].body.toStdString();
  // Removing the second sentence and the space before it leaves the first sentence, which must end
  // with its only full stop and name the notation in parentheses.
  const QString first = steps[0].body.chopped(second.size() + 1);
  EXPECT_TRUE(first.endsWith(QLatin1Char('.')));
  EXPECT_EQ(first.count(QLatin1Char('.')), 1);
  EXPECT_TRUE(first.contains(QStringLiteral("(Nassi-Shneiderman")));
}

TEST(TourIllustrations, FixedSizesAndTheFalseLabelFromTheRightEdge) {
  TutorialDragIllustration drag;
  EXPECT_EQ(drag.barRect().size(), QSize(260, 3));
  // The chip's panel ends 6 px beyond the boxes' right edge.
  const QRect chip = drag.chip()->geometry().adjusted(
      shadowReach(4), shadowReach(4), -shadowReach(4), -shadowReach(4));
  // The panel's right edge is kSideMargin plus the 260 px boxes plus 6, which is 266.
  EXPECT_EQ(chip.left() + chip.width(), TutorialDragIllustration::kSideMargin + 266);
  EXPECT_EQ(chip.top(), 14);

  IllustrationFrame frame(new TutorialAlternativeIllustration);
  // The 76 px content gets 14 px above and below, giving 104; at width 300 it sits at (20, 14),
  // leaving 20 px at each side.
  EXPECT_EQ(frame.heightForWidth(300), 76 + 28);
  frame.resize(300, frame.heightForWidth(300));
  frame.show();
  EXPECT_EQ(frame.content()->geometry(), QRect(20, 14, 260, 76));

  // "False" starts 32 px left of the right edge whatever the width.
  for (int w : {260, 400}) {
    QImage image(w, 76, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // The painter draws straight into an image, so the label's position can be measured at two
    // widths without a widget.
    AlternativePainter().paint(&p, QSizeF(w, 76));
    p.end();
    int firstInk = -1;
    // Scans rightward from 10 px past 0.58·w, the split's apex, for the first dark pixel in rows
    // 30–39, where the "False" label lies. break exits only the inner loop; the outer condition
    // ends the scan.
    for (int x = static_cast<int>(0.58 * w) + 10; x < w - 1 && firstInk < 0; ++x)
      for (int y = 30; y < 40; ++y)
        if (qRed(image.pixel(x, y)) < 100 && qBlue(image.pixel(x, y)) < 100) {
          firstInk = x;
          break;
        }
    // At both widths the label starts 30–32 px left of the right edge, not at a fraction of the
    // width.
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
  // Samples the handle's middle row, where the two strokes of the sign cross.
  const int y = static_cast<int>(handle.center().y());
  int runs = 0;
  bool inRun = false;
  int darkest = 255;
  // Skips 2 px at each end of the handle so its border is not counted as a stroke.
  for (int x = static_cast<int>(handle.left()) + 2; x < static_cast<int>(handle.right()) - 2; ++x) {
    const int red = qRed(image.pixel(x, y));
    darkest = std::min(darkest, red);
    const bool dark = red < 150;
    // A run is counted on each change from light to dark, so two strokes with a light gap between
    // them give exactly 2.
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
