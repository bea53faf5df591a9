#include "engine_host_window.h"

#include <QCloseEvent>
#include <QVBoxLayout>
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
  // Qt places and sizes top-level windows in logical pixels and scales itself.
  setGeometry(QRect(origin, size));
  return afterCreate();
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

void EngineHostWindow::reveal(void* window) { static_cast<EngineHostWindow*>(window)->showNormal(); }

void EngineHostWindow::closeEvent(QCloseEvent* event) {
  // The view controller goes before the event loop ends.
  teardown();
  event->accept();
}

void EngineHostWindow::teardown() {
  if (!viewController_) return;
  KorviViewControllerRef controller = std::exchange(viewController_, nullptr);
  KorviViewControllerDestroy(controller);
}
