#include "toolkit/context_menu.h"

#include "toolkit/overlay_layer.h"
#include "toolkit/text.h"

#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace korvi {
namespace {

// Counts the presses that reach it.
class Beneath : public QWidget {
 public:
  int leftPresses = 0;
  int rightPresses = 0;
  void mousePressEvent(QMouseEvent* e) override {
    (e->button() == Qt::LeftButton ? leftPresses : rightPresses)++;
  }
};

class ContextMenuTest : public ::testing::Test {
 protected:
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
    QTest::mouseClick(window.windowHandle(), button, {}, windowPos.toPoint());
    QCoreApplication::processEvents();
  }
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

  QWidget window;
  Beneath* beneath = nullptr;
  std::vector<std::string> log;
};

TEST_F(ContextMenuTest, CardSitsAtThePointerAsWideAsItsWidestRow) {
  QPointer<ContextMenuOverlay> menu = openBlockMenu({350.5, 260});
  TextStyle label;
  label.pixelSize = 14;
  const double widest = 16 + 18 + 12 + measureTextWidth("Ausschneiden", label) + 16;
  EXPECT_EQ(menu->cardRect().topLeft(), QPointF(350.5, 260));
  EXPECT_DOUBLE_EQ(menu->cardRect().width(), widest);
  EXPECT_DOUBLE_EQ(menu->rowRect(0).height(), 38);  // 10 + 18 icon + 10
  EXPECT_DOUBLE_EQ(menu->rowRect(3).height(), 1);   // the divider
  EXPECT_DOUBLE_EQ(menu->cardRect().height(), 4 * 38 + 1);
  // Not pulled back into the window: it runs past the bottom-right corner.
  EXPECT_GT(menu->cardRect().right(), window.width());
  EXPECT_GT(menu->cardRect().bottom(), window.height());
}

TEST_F(ContextMenuTest, ItemClosesTheMenuBeforeItsAction) {
  QPointer<ContextMenuOverlay> menu = openBlockMenu({20, 20});
  menu->connect(menu, &ContextMenuOverlay::closed, [&] { log.push_back("closed"); });
  const QRectF cut = menu->rowRect(1);
  click(cut.center());
  EXPECT_EQ(log, (std::vector<std::string>{"closed", "cut"}));
  EXPECT_TRUE(!menu || !menu->isOpen());
  EXPECT_EQ(beneath->leftPresses, 0);
}

TEST_F(ContextMenuTest, DisabledItemAndDividerOnlyDismiss) {
  for (int row : {2, 3}) {
    log.clear();
    QPointer<ContextMenuOverlay> menu = openBlockMenu({20, 20}, /*canPaste=*/false);
    const QRectF rect = menu->rowRect(row);
    click(QPointF(rect.center().x(), rect.top()));  // the divider is one pixel high
    EXPECT_EQ(log, std::vector<std::string>{"dismiss"}) << row;
    EXPECT_TRUE(!menu || !menu->isOpen());
  }
  EXPECT_EQ(beneath->leftPresses, 0);
}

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

TEST_F(ContextMenuTest, TapOutsideDismissesAndDoesNothingElse) {
  QPointer<ContextMenuOverlay> menu = openBlockMenu({20, 20});
  click({300, 200});
  EXPECT_EQ(log, std::vector<std::string>{"dismiss"});
  EXPECT_EQ(beneath->leftPresses, 0);
  EXPECT_TRUE(!menu || !menu->isOpen());
  // With the menu gone the overlay takes no input: the next tap lands beneath.
  click({300, 200});
  EXPECT_EQ(beneath->leftPresses, 1);
}

TEST_F(ContextMenuTest, OtherButtonsReachWhatLiesBeneathAndMenusStack) {
  QPointer<ContextMenuOverlay> first = openBlockMenu({20, 20});
  click({300, 200}, Qt::RightButton);
  EXPECT_EQ(beneath->rightPresses, 1);
  EXPECT_TRUE(first->isOpen());

  QPointer<ContextMenuOverlay> second = openBlockMenu({200, 100});
  click({380, 280});  // outside both: the topmost closes
  EXPECT_TRUE(!second || !second->isOpen());
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isOpen());
  click({380, 280});
  EXPECT_TRUE(!first || !first->isOpen());
  EXPECT_EQ(log, (std::vector<std::string>{"dismiss", "dismiss"}));
  EXPECT_EQ(beneath->leftPresses, 0);
}

TEST_F(ContextMenuTest, PassThroughMenuLetsTheOutsideTapGoOn) {
  QPointer<ContextMenuOverlay> menu = openBlockMenu({20, 20});
  menu->setOutsideTapsPassThrough(true);
  click({300, 200});
  EXPECT_EQ(beneath->leftPresses, 1);
  EXPECT_EQ(log, std::vector<std::string>{"dismiss"});
}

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
