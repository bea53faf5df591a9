#include "toolkit/notice_host.h"

#include "toolkit/overlay_layer.h"

#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace korvi {
namespace {

TEST(NoticeHost, ShowsEachNoticeAtTheBottomForItsTimeInTurn) {
  EXPECT_EQ(NoticeHost::kDuration, std::chrono::milliseconds(4000));
  QWidget window;
  window.resize(400, 300);
  auto* content = new QWidget(&window);
  content->setGeometry(window.rect());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  NoticeHost* host = NoticeHost::of(content);
  EXPECT_EQ(host, NoticeHost::of(&window));
  host->setDuration(std::chrono::milliseconds(80));
  showNotice(content, QStringLiteral("In Zwischenablage kopiert."));
  showNotice(content, QStringLiteral("Fehler beim Kopieren."));
  EXPECT_EQ(host->currentText(), QStringLiteral("In Zwischenablage kopiert."));
  QCoreApplication::processEvents();
  EXPECT_TRUE(host->isVisible());
  EXPECT_EQ(host->geometry().bottom(), window.height() - 1);
  EXPECT_EQ(host->width(), window.width());
  EXPECT_GE(host->height(), 48);
  // The bar is the only part of the overlay that takes input.
  EXPECT_EQ(window.childAt(200, 10), content);

  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return host->currentText() == QStringLiteral("Fehler beim Kopieren."); }, 1000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return host->currentText().isEmpty(); }, 1000));
  QCoreApplication::processEvents();
  EXPECT_FALSE(host->isVisible());
  EXPECT_FALSE(OverlayLayer::of(&window)->isVisible());
}

}  // namespace
}  // namespace korvi
