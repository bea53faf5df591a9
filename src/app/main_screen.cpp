/*
 * Lays out the editor's only screen and routes its shortcut keys. A content widget holds the
 * toolbar, the palette and the canvas, with the palette and canvas each wrapped in a keyed view
 * for the tour. The tour layer is a sibling stacked above it. Every resize reruns the layout. The
 * first show gives the content widget the focus, so that keys no nearer view handles reach its
 * shortcuts. Copy, paste and Escape go to the editor commands read from the provider scope.
 */
#include "app/main_screen.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

#include "app/palette_drag_router.h"
#include "providers/editor_commands.h"
#include "state/provider.h"
#include "theme/theme_scope.h"
#include "widgets/canvas/korvi_canvas.h"
#include "widgets/sidebar/sidebar_widget.h"
#include "widgets/toolbar/toolbar_widget.h"
#include "widgets/tutorial/tutorial_keys.h"
#include "widgets/tutorial/tutorial_overlay.h"

namespace korvi {
namespace {

// Everything but the tour layer. The shortcuts sit here, so that a view nearer
// to the keyboard focus that handles a key keeps it.
class MainScreenContent : public QWidget {
 public:
  MainScreenContent(MainScreenState* screen) : QWidget(screen), screen_(screen) {
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Key repeats fire again. Keypad and group-switch modifiers do not count.
    const Qt::KeyboardModifiers held =
        event->modifiers() &
        (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    // The mask makes the match exact: Ctrl+Shift+C or Ctrl+Alt+V fall through unhandled, like any
    // other key.
    if (held == Qt::ControlModifier && event->key() == Qt::Key_C) {
      screen_->handleCopy();
    } else if (held == Qt::ControlModifier && event->key() == Qt::Key_V) {
      screen_->handlePaste();
    } else if (held == Qt::NoModifier && event->key() == Qt::Key_Escape) {
      screen_->handleEscape();
    } else {
      // QWidget's default handling ignores the event, so an unhandled key travels on to the
      // parent.
      QWidget::keyPressEvent(event);
      return;
    }
    event->accept();
  }

 private:
  MainScreenState* screen_;
};

}  // namespace

MainScreenState::MainScreenState(ProviderScope& scope, QWidget* parent)
    : QWidget(parent), scope_(scope) {
  content_ = new MainScreenContent(this);
  toolbar_ = new ToolbarWidget(scope_, transformation_, content_);
  sidebar_ = new SidebarWidget(scope_, false);
  sidebarKeyed_ = new KeyedView(TutorialKeys::sidebar(), sidebar_, content_);
  auto* canvas = new KorviCanvasState(scope_, KorviCanvas{&transformation_});
  canvas_ = canvas;
  canvasKeyed_ = new KeyedView(TutorialKeys::canvas(), canvas, content_);

  // The palette's drag target is built around this canvas, so palette drops land in the canvas's
  // drop zones.
  sidebar_->setDragTarget(paletteDragRouter(canvas));

  tourLayer_ = new TutorialOverlayState(scope_, this);
  // The tour layer was created after the content, and raising it keeps it painted and hit above
  // the content.
  tourLayer_->raise();
  buildContent();
}

MainScreenState::~MainScreenState() {
  // The views go before the transformation they were handed.
  delete tourLayer_;
  delete content_;
}

void MainScreenState::buildContent() {
  const int w = width();
  // The height never drops below the minimum. Example: a 400×30 screen gets content of 400×56, and
  // the lower 26 pixels are clipped.
  const int h = std::max(height(), kMinContentHeight);
  // Anchored at the top left; a lower screen clips the content instead of squeezing it.
  content_->setGeometry(0, 0, w, h);
  const int toolbarHeight = toolbar_->sizeHint().height();
  toolbar_->setGeometry(0, 0, w, toolbarHeight);
  const int top = toolbarHeight;
  const int rest = std::max(h - top, 0);
  // Example: a width of 600 takes the wide layout, with the palette as a fixed column on the left
  // and the canvas filling the rest. A width of 599 puts a compact strip above a full-width
  // canvas.
  if (w >= kWideLayoutMinWidth) {
    sidebar_->setCompact(false);
    const int columnWidth = SidebarWidget::kColumnWidth;
    sidebarKeyed_->setGeometry(0, top, columnWidth, rest);
    canvasKeyed_->setGeometry(columnWidth, top, std::max(w - columnWidth, 0), rest);
  } else {
    sidebar_->setCompact(true);
    // The strip is capped at the height left under the toolbar, so the canvas height below it
    // stays at zero or more.
    const int stripHeight = std::min(SidebarWidget::kStripHeight, rest);
    sidebarKeyed_->setGeometry(0, top, w, stripHeight);
    canvasKeyed_->setGeometry(0, top + stripHeight, w, std::max(rest - stripHeight, 0));
  }
  // The tour layer covers only the visible screen, not the taller content that may be clipped.
  tourLayer_->setGeometry(rect());
}

void MainScreenState::resizeEvent(QResizeEvent* event) {
  buildContent();
  QWidget::resizeEvent(event);
}

void MainScreenState::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The focus is set only on the first show; a later hide and show leaves the focus wherever it is
  // then.
  if (shownOnce_) return;
  shownOnce_ = true;
  content_->setFocus(Qt::OtherFocusReason);
}

void MainScreenState::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), ThemeData::of(this).screenBackground);
}

void MainScreenState::handleCopy() { scope_.read(editorCommandsProvider).copyFocusedBlock(); }

void MainScreenState::handlePaste() {
  scope_.read(editorCommandsProvider).togglePasteModeIfBlockCopied();
}

void MainScreenState::handleEscape() { scope_.read(editorCommandsProvider).leavePasteMode(); }

}  // namespace korvi
