#include "platform/qt_platform.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <utility>

#include "toolkit/text.h"

namespace korvi {

void postToEventLoop(std::function<void()> work) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

Platform makeQtPlatform(QWidget* root, std::shared_ptr<PreferenceStore> preferences) {
  Platform platform;
  platform.measureWord = blockWordMeasurer();
  // The top-level window that holds the editor; before the runner has placed the
  // view in its window, the view itself stands for it.
  platform.viewMetrics = [guard = QPointer<QWidget>(root)]() -> std::optional<ViewInfo> {
    if (!guard) return std::nullopt;
    const QWidget* window = guard->window();
    const double ratio = window->devicePixelRatioF();
    return ViewInfo{window->width() * ratio, ratio};
  };
  platform.preferences = std::move(preferences);
  platform.postToUi = postToEventLoop;
  return platform;
}

}  // namespace korvi
