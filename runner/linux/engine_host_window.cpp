#include "engine_host_window.h"

#include <QCloseEvent>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>
#include <utility>

#include "generated_plugin_registrant.h"

EngineHostWindow::EngineHostWindow(EngineProject project) : project_(std::move(project)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
}

EngineHostWindow::~EngineHostWindow() { teardown(); }

bool EngineHostWindow::open(const QString& title, QPoint origin, QSize size) {
  teardown();
  setWindowTitle(title);
  // Origin and size are the whole window's, frame and title bar included, in
  // logical pixels (Qt scales them). A move places the frame; the client area is
  // made smaller by the frame once the window manager has put one around it.
  move(origin);
  resize(size);
  frameSize_ = size;
  return afterCreate();
}

bool EngineHostWindow::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // A window manager reports its frame some time after the window was shown.
  if (event->type() == QEvent::Move || event->type() == QEvent::Resize) fitToFrame();
  return handled;
}

void EngineHostWindow::fitToFrame() {
  if (!frameSize_.isValid() || !isVisible() || windowHandle() == nullptr) return;
  const QMargins frame = windowHandle()->frameMargins();
  if (frame.isNull()) return;
  resize(frameSize_.shrunkBy(frame));
  frameSize_ = QSize();
}

bool EngineHostWindow::afterCreate() {
  KorviEngineRef engine = project_.createEngine();
  if (!engine) return false;
  const qreal ratio = devicePixelRatioF();
  viewController_ = KorviViewControllerCreate(static_cast<int>(std::lround(width() * ratio)),
                                              static_cast<int>(std::lround(height() * ratio)),
                                              engine);
  if (!viewController_) return false;
  KorviViewRef view = KorviViewControllerGetView(viewController_);
  auto* content = view ? static_cast<QWidget*>(KorviViewGetNativeWindow(view)) : nullptr;
  if (!content) {
    teardown();
    return false;
  }
  RegisterAppPlugins(KorviViewControllerGetEngine(viewController_));
  layout()->addWidget(content);
  content->setFocus();
  KorviEngineSetNextFrameCallback(KorviViewControllerGetEngine(viewController_), reveal, this);
  KorviViewControllerForceRedraw(viewController_);
  return true;
}

void EngineHostWindow::reveal(void* window) {
  auto* self = static_cast<EngineHostWindow*>(window);
  self->showNormal();
  self->fitToFrame();
}

void EngineHostWindow::closeEvent(QCloseEvent* event) {
  // The editor may hold the close to ask about unsaved work; it closes the
  // window itself when the close goes ahead.
  if (viewController_ && !KorviViewControllerRequestClose(viewController_, this)) {
    event->ignore();
    return;
  }
  // The view controller goes before the event loop ends.
  teardown();
  event->accept();
}

void EngineHostWindow::teardown() {
  if (!viewController_) return;
  KorviViewControllerRef controller = std::exchange(viewController_, nullptr);
  KorviViewControllerDestroy(controller);
}
