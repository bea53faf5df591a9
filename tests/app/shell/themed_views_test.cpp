// The views outside the drawing take the theme shown, as painted on screen:
// the three menus, the notices, the title editor and the popups Qt makes for
// the editor (tooltips, the text field's menu), in both themes.
#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <gtest/gtest.h>

#include "hosted_editor.h"
#include "on_screen.h"
#include "providers/canvas_provider.h"
#include "providers/theme_mode_provider.h"
#include "providers/ui_state_provider.h"
#include "state/provider.h"
#include "theme/theme_data.h"
#include "toolkit/animation.h"
#include "toolkit/context_menu.h"
#include "toolkit/layout_item.h"
#include "toolkit/notice_host.h"
#include "widgets/canvas/korvi_canvas.h"
#include "widgets/diagram/diagram_widget.h"
#include "widgets/diagram/title_bar.h"
#include "widgets/toolbar/theme_toggle.h"
#include "widgets/toolbar/toolbar_widget.h"

namespace korvi {
namespace {

using namespace korvi::testing;

std::string hex(QRgb c) { return QString::number(c, 16).toUpper().toStdString(); }

class ThemedViews : public ::testing::Test {
 protected:
  void SetUp() override {
    AnimationClock::setForTesting([this] { return now; });
    ASSERT_TRUE(editor.show());
    ProviderScope& scope = *editor.scope;
    const std::string id = scope.read(canvasProvider).state()->diagrams()->front()->id();
    scope.read(canvasProvider)
        .addElement(InsertPosition{id, std::nullopt, InsertBranch::root, 0},
                    KorviElement::create("Anweisung", KorviElementType::instruction),
                    kMaxElements);
    canvas()->flush();
  }
  void TearDown() override { AnimationClock::setForTesting({}); }

  // Shows the theme of `mode`, the desktop dark or not, with the change run to its end.
  void showTheme(ThemeMode mode, bool desktopDark = false) {
    system.setPortalValue(QVariant::fromValue(desktopDark ? 1u : 0u));
    editor.scope->read(themeModeProvider).set(mode);
    now += 1000;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor.app->isAnimating(); }));
  }

  KorviCanvasState* canvas() const {
    return static_cast<KorviCanvasState*>(editor.app->home()->canvas());
  }
  TitleBarState* titleBar() const { return canvas()->framesInDrawingOrder().front()->titleBar(); }
  // A point of the title bar, in the canvas viewport.
  QPoint onTitleBar(QPointF at) const { return canvas()->mapFromScene(titleBar()->mapToScene(at)); }
  void click(QPoint at, Qt::MouseButton button) {
    QWidget* viewport = canvas()->viewport();
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), button,
                        type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(viewport, &event);
    }
    QCoreApplication::processEvents();
  }
  ContextMenuOverlay* openMenu() {
    for (auto* menu : window.findChildren<ContextMenuOverlay*>()) {
      if (menu->isOpen()) return menu;
    }
    return nullptr;
  }
  // Waits for `probe` to show `colour` and returns what is on screen then.
  QImage shownWith(QPoint probe, QRgb colour) {
    waitForScreen(&window, [&](const QImage& shot) { return shot.pixel(probe) == colour; });
    return onScreen(&window);
  }

  double now = 0;
  SystemColorScheme system;
  HostedEditor editor{system};
  QWidget& window = editor.window;
};

constexpr QRgb kLightCard = 0xFFF8F9FF, kLightText = 0xFF191C20;
constexpr QRgb kDarkCanvas = 0xFF0B1220, kDarkSurface = 0xFF1E293B, kDarkText = 0xFFE2E8F0;

TEST_F(ThemedViews, MenusTakeTheirColoursFromTheThemeShown) {
  enum class Menu { canvas, diagram, block };
  struct Case {
    const char* name;
    Menu menu;
    ThemeMode mode;
    QRgb card, ink;
    std::optional<QRgb> disabledInk;  // of "Einfügen", with an empty clipboard
    std::optional<ThemeMode> openedIn = {};  // the menu opened in this theme, then `mode`
  } cases[] = {
      {"canvas menu, light", Menu::canvas, ThemeMode::light, kLightCard, kLightText,
       over(0x61191C20, kLightCard)},
      {"canvas menu, dark", Menu::canvas, ThemeMode::dark, kDarkCanvas, kDarkText,
       over(0x61E2E8F0, kDarkCanvas)},
      {"diagram menu, light", Menu::diagram, ThemeMode::light, kLightCard, kLightText, {}},
      {"diagram menu, dark", Menu::diagram, ThemeMode::dark, kDarkCanvas, kDarkText, {}},
      {"block menu, light", Menu::block, ThemeMode::light, kLightCard, kLightText,
       over(0x61000000, kLightCard)},
      {"block menu, dark", Menu::block, ThemeMode::dark, kDarkSurface, kDarkText,
       over(0x62FFFFFF, kDarkSurface)},
      {"block menu, opened in light, then dark", Menu::block, ThemeMode::dark, kDarkSurface,
       kDarkText, over(0x62FFFFFF, kDarkSurface), ThemeMode::light},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    showTheme(c.openedIn.value_or(c.mode));
    switch (c.menu) {
      case Menu::canvas: click(QPoint(700, 500), Qt::RightButton); break;
      case Menu::diagram: click(onTitleBar({200, 14}), Qt::RightButton); break;
      case Menu::block:  // on the block below the bar
        click(onTitleBar({200, TitleBarState::kHeight + 15}), Qt::RightButton);
        break;
    }
    ContextMenuOverlay* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    if (c.openedIn) showTheme(c.mode);
    // Right of the widest label, inside the first row.
    const QPoint probe = (menu->cardRect().topRight() + QPointF(-6, 20)).toPoint();
    const QImage shot = shownWith(probe, c.card);
    EXPECT_EQ(hex(shot.pixel(probe)), hex(c.card));
    // A row's ink, from the solid parts of its 18 px icon and its label (the
    // outlined icons' thin strokes cover no pixel whole).
    auto inkOfRow = [&](int row) {
      const QRectF r = menu->rowRect(row);
      return inkIn(shot, QRect(int(r.left() + 16), int(r.center().y() - 9), int(r.width() - 32), 18),
                   c.card);
    };
    EXPECT_LE(channelDistance(inkOfRow(0), c.ink), 2) << hex(inkOfRow(0));
    if (c.disabledInk) {
      const QRgb ink = inkOfRow(menu->rowOf(QStringLiteral("Einfügen")));
      EXPECT_LE(channelDistance(ink, *c.disabledInk), 2) << hex(ink);
    }
    // Rows of 10 + 10 around the 14 px label's line: 1.4 of its size in the dark
    // theme's body style, the light theme's body line height otherwise.
    const bool dark = c.mode == ThemeMode::dark;
    const double line = dark ? 1.4 : ThemeData::light().textTheme.bodyMedium.lineHeight;
    EXPECT_NEAR(menu->rowRect(0).height(), 20 + 14 * line, 1e-9);
    menu->close();
    QCoreApplication::processEvents();
  }
}

TEST_F(ThemedViews, NoticesTakeTheThemesInverseColoursAndFollowItsChanges) {
  auto* toolbar = static_cast<ToolbarWidget*>(editor.app->home()->toolbar());
  struct Case {
    const char* name;
    ThemeMode mode;
    bool newNotice;  // or the one shown before the change
    QRgb bar, ink;
  } cases[] = {
      {"light", ThemeMode::light, true, 0xFF2E3135, 0xFFEFF0F7},
      {"dark, the notice shown before the change", ThemeMode::dark, false, kDarkText, kDarkSurface},
      {"dark, a new notice", ThemeMode::dark, true, kDarkText, kDarkSurface},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.newNotice) {
      now += NoticeHost::kDuration.count();
      NoticeHost* host = NoticeHost::of(toolbar);
      ASSERT_TRUE(QTest::qWaitFor([&] { return host->currentText().isEmpty(); }));
    }
    showTheme(c.mode);
    if (c.newNotice) {
      editor.scope->read(uiStateProvider).clearSelection();
      toolbar->copyToClipboard();  // with nothing selected: a notice
    }
    ASSERT_FALSE(NoticeHost::of(toolbar)->currentText().isEmpty());
    const QPoint probe(3, window.height() - 3);
    const QImage shot = shownWith(probe, c.bar);
    EXPECT_EQ(hex(shot.pixel(probe)), hex(c.bar));
    const QRgb ink = inkIn(shot, QRect(16, window.height() - 40, 360, 32), c.bar);
    EXPECT_LE(channelDistance(ink, c.ink), 2) << hex(ink);
  }
}

TEST_F(ThemedViews, TitleEditorTakesTheThemeShown) {
  struct Case {
    const char* name;
    ThemeMode mode;
    bool desktopDark;
    QRgb fill, ink;
  } cases[] = {
      {"light", ThemeMode::light, false, 0xFFDCEEFF, 0xFF1A1A1A},
      {"dark", ThemeMode::dark, false, 0xFF1E3A5F, kDarkText},
      {"system, on a dark desktop", ThemeMode::system, true, 0xFF1E3A5F, kDarkText},
      {"system, on a light desktop", ThemeMode::system, false, 0xFFDCEEFF, 0xFF1A1A1A},
  };
  auto inWindow = [&](QPointF onBar) {
    return canvas()->viewport()->mapTo(&window, onTitleBar(onBar));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    showTheme(c.mode, c.desktopDark);
    click(onTitleBar({100, 14}), Qt::LeftButton);
    ASSERT_TRUE(titleBar()->isEditing());
    const QPoint probe = inWindow({titleBar()->size().width() - 4, 14});
    const QImage shot = shownWith(probe, c.fill);
    EXPECT_EQ(hex(shot.pixel(probe)), hex(c.fill));
    // The first letters of the title, left of the caret at its end.
    const QRgb ink = inkIn(shot, QRect(inWindow({14, 5}), inWindow({60, 23})), c.fill);
    EXPECT_LE(channelDistance(ink, c.ink), 2) << hex(ink);

    // The caret, after the title's last letter, in the text colour (not the
    // fill inverted) while it shows.
    TitleEditor* field = titleBar()->editor();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    // Two spaces keep the caret clear of the last letter's ink.
    QTest::keyClicks(canvas()->viewport(), QStringLiteral("  "));
    const QTextCursor cursor = field->textCursor();
    const QTextLine line = cursor.block().layout()->lineForTextPosition(cursor.positionInBlock());
    const QPointF caret = field->mapToItem(titleBar(), QPointF(line.cursorToX(cursor.positionInBlock()),
                                                               line.y() + line.height() / 2));
    const QPoint at = inWindow(caret);
    const QRgb inverted = 0xFF000000 | (~c.fill & 0xFFFFFF);
    const auto caretColumn = [&](const QImage& image) {
      QRgb strongest = c.fill;
      for (int dx = -1; dx <= 0; ++dx) {
        const QRgb p = image.pixel(at + QPoint(dx, 0));
        if (channelDistance(p, c.fill) > channelDistance(strongest, c.fill)) strongest = p;
      }
      return strongest;
    };
    QRgb shown = c.fill;
    ASSERT_TRUE(waitForScreen(&window, [&](const QImage& image) {
      shown = caretColumn(image);
      return channelDistance(shown, c.fill) > 40;
    })) << "no caret at " << at.x() << ", " << at.y();
    EXPECT_LE(channelDistance(shown, c.ink), 2) << hex(shown);
    // (Over the light fill the inverted colour is near black as the text is.)
    if (channelDistance(c.ink, inverted) > 40) {
      EXPECT_GT(channelDistance(shown, inverted), 40) << hex(shown);
    }
    titleBar()->submit();
  }
}

// Qt's own tooltip and the title field's standard menu are windows of their
// own: they take the editor's font (Roboto, at the small and the medium body
// size) and paint in the theme's colours on every system.
TEST_F(ThemedViews, QtPopupsTakeTheEditorsFontAndTheThemeShown) {
  struct Case {
    const char* name;
    ThemeMode mode;
    QRgb tipFill, tipInk, menuFill, menuInk;
  } cases[] = {
      {"light", ThemeMode::light, 0xFF2E3135, 0xFFEFF0F7, kLightCard, kLightText},
      {"dark", ThemeMode::dark, kDarkText, kDarkSurface, kDarkSurface, kDarkText},
  };
  auto* toggle = window.findChild<ThemeToggle*>();
  ASSERT_NE(toggle, nullptr);
  auto shownTooltip = [] () -> QWidget* {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->windowType() == Qt::ToolTip && w->isVisible()) return w;
    }
    return nullptr;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    showTheme(c.mode);

    const QPoint on = toggle->rect().center();
    QHelpEvent help(QEvent::ToolTip, on, toggle->mapToGlobal(on));
    QApplication::sendEvent(toggle, &help);
    QWidget* tip = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (tip = shownTooltip()) != nullptr; }));
    EXPECT_EQ(tip->font().family().toStdString(), "Roboto");
    EXPECT_EQ(tip->font().pixelSize(), 12);
    const QPoint tipProbe(tip->width() - 3, tip->height() / 2);
    QImage shot;
    ASSERT_TRUE(waitForScreen(tip, [&](const QImage& image) {
      shot = image;
      return image.valid(tipProbe) && image.pixel(tipProbe) == c.tipFill;
    })) << hex(shot.pixel(tipProbe));
    QRgb ink = inkIn(shot, shot.rect().adjusted(3, 3, -3, -3), c.tipFill);
    EXPECT_LE(channelDistance(ink, c.tipInk), 2) << hex(ink);
    tip->hide();

    click(onTitleBar({100, 14}), Qt::LeftButton);
    ASSERT_TRUE(titleBar()->isEditing());
    const QPoint at = onTitleBar({60, 14});
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, canvas()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(canvas()->viewport(), &request);
    QMenu* menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
      menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      return menu && menu->isVisible();
    }));
    EXPECT_EQ(menu->font().family().toStdString(), "Roboto");
    EXPECT_EQ(menu->font().pixelSize(), 14);
    // Right of the labels and shortcuts, inside the row of the first action.
    const QRect row = menu->actionGeometry(menu->actions().constFirst());
    const QPoint menuProbe(row.right() - 3, row.center().y());
    ASSERT_TRUE(waitForScreen(menu, [&](const QImage& image) {
      shot = image;
      return image.valid(menuProbe) && image.pixel(menuProbe) == c.menuFill;
    })) << hex(shot.pixel(menuProbe));
    // "Alles auswählen", the one action open with nothing selected.
    const QRect last = menu->actionGeometry(menu->actions().constLast());
    ink = inkIn(shot, last.adjusted(4, 2, -4, -2), c.menuFill);
    EXPECT_LE(channelDistance(ink, c.menuInk), 2) << hex(ink);
    menu->close();
    QCoreApplication::processEvents();
    titleBar()->submit();
  }
}

}  // namespace
}  // namespace korvi
