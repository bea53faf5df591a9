/*
 * Checks that notices shown through a window's NoticeHost are queued and shown one at a time in a
 * full-width bar on the window's bottom edge, each for NoticeHost::kDuration. The fixture swaps
 * AnimationClock for the `now` field, so time moves only when a test calls advance(). The tests
 * then poll either the screen pixels or currentText() until the host's ticker has caught up. SetUp
 * installs the fake clock before any notice starts, and TearDown removes it again.
 */
#include "toolkit/notice_host.h"

#include "on_screen.h"
#include "toolkit/animation.h"
#include "toolkit/overlay_layer.h"

#include <QTest>
#include <gtest/gtest.h>

namespace korvi {
namespace {

using testing::onScreen;
using testing::waitForScreen;

// The colour of a default NoticeStyle's background; barShown compares a screen pixel with it.
const QRgb kBar = NoticeStyle().background.rgba();

class Notices : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda reads `now` through `this`, so the clock stands still between advance() calls;
    // the fixture outlives every test body that uses it.
    AnimationClock::setForTesting([this] { return now; });
    window.resize(400, 300);
    content = new QWidget(&window);
    content->setGeometry(window.rect());
    content->setAutoFillBackground(true);
    // The content covers the window in opaque white, so a pixel reading 0xFFFFFFFF means the bar
    // is not painted there.
    content->setPalette(QPalette(Qt::white));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void TearDown() override { AnimationClock::setForTesting({}); }

  // Steps the clock; the notice's ticker notices it within a frame.
  void advance(double ms) { now += ms; }
  // Pixel (3, 297) lies in the bottom rows of the 400x300 window, inside a bar at least 48 px
  // high, and near the left edge where no text is painted over it.
  bool barShown() {
    return waitForScreen(&window, [](const QImage& shot) { return shot.pixel(3, 297) == kBar; });
  }
  bool barGone() {
    return waitForScreen(&window,
                         [](const QImage& shot) { return shot.pixel(3, 297) == 0xFFFFFFFF; });
  }

  double now = 0;
  QWidget window;
  QWidget* content = nullptr;
};

TEST_F(Notices, WaitTheirTurnAtTheBottomForFourSecondsEach) {
  EXPECT_EQ(NoticeHost::kDuration, std::chrono::milliseconds(4000));
  NoticeHost* host = NoticeHost::of(content);
  // Asking from the child or from the window gives the same host, so there is one host per
  // top-level window.
  EXPECT_EQ(host, NoticeHost::of(&window));
  showNotice(content, QStringLiteral("In Zwischenablage kopiert."));
  // Shown while the first notice is still up, this one waits in the queue and does not replace it.
  showNotice(content, QStringLiteral("Fehler beim Kopieren."));
  EXPECT_EQ(host->currentText(), QStringLiteral("In Zwischenablage kopiert."));
  ASSERT_TRUE(barShown());
  EXPECT_EQ(host->geometry().bottom(), window.height() - 1);
  EXPECT_EQ(host->width(), window.width());
  EXPECT_GE(host->height(), 48);
  // The bar is the only part of the overlay that takes input.
  EXPECT_EQ(window.childAt(200, 10), content);

  // At 3990 ms the first notice has 10 ms left; the 50 ms real wait gives the ticker frames to
  // run, and the text must not change.
  advance(3990);
  QTest::qWait(50);
  EXPECT_EQ(host->currentText(), QStringLiteral("In Zwischenablage kopiert."));
  // Reaching exactly 4000 ms ends the first notice and brings in the queued one.
  advance(10);
  ASSERT_TRUE(QTest::qWaitFor([&] { return host->currentText() == "Fehler beim Kopieren."; }));
  advance(4000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return host->currentText().isEmpty(); }));
  EXPECT_TRUE(barGone());
  // With the queue empty, the whole overlay layer hides and not just the bar.
  EXPECT_FALSE(OverlayLayer::of(&window)->isVisible());
}

TEST_F(Notices, EachNoticeAfterTheLastHasEndedIsOnScreen) {
  NoticeHost* host = NoticeHost::of(content);
  for (const char* text : {"Kein Struktogramm für den Export ausgewählt.",
                           "In Zwischenablage kopiert.", "Fehler beim Kopieren."}) {
    showNotice(content, QString::fromUtf8(text));
    EXPECT_TRUE(barShown()) << text;
    // Steps exactly one duration, so each pass of the loop starts with an empty queue.
    advance(NoticeHost::kDuration.count());
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->currentText().isEmpty(); }));
    EXPECT_TRUE(barGone()) << text;
  }
}

}  // namespace
}  // namespace korvi
