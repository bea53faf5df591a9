/*
 * Runs callbacks once after a widget's next paint. schedule finds or makes the widget's one
 * FrameWatcher child, queues the callback and asks for a repaint. The watcher's event filter sees
 * the paint and posts a single queued runDue, which runs everything waiting. The scene-item
 * overload only picks a viewport and hands over to the widget form.
 */
#include "toolkit/after_frame.h"

#include <QEvent>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QWidget>

#include <vector>

namespace korvi {
namespace {

struct Pending {
  std::function<void()> callback;
  // Tells a context that was never given apart from one given and since destroyed, because the
  // QPointer reads null in both cases.
  bool guarded = false;
  QPointer<QObject> context;
};

// Lives as a child of the watched widget.
class FrameWatcher : public QObject {
 public:
  explicit FrameWatcher(QWidget* widget) : QObject(widget) {
    setObjectName(QStringLiteral("korvi_after_frame"));
    widget->installEventFilter(this);
  }

  void add(Pending pending) { waiting_.push_back(std::move(pending)); }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !waiting_.empty() && !posted_) {
      posted_ = true;
      QMetaObject::invokeMethod(this, [this] { runDue(); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  void runDue() {
    posted_ = false;
    std::vector<Pending> due;
    // Swapped out first, so a callback that schedules again lands in a fresh list and waits for
    // the next paint.
    due.swap(waiting_);
    for (Pending& p : due) {
      if (p.guarded && !p.context) continue;
      p.callback();
    }
  }

  std::vector<Pending> waiting_;
  bool posted_ = false;
};

}  // namespace

void AfterFrame::schedule(QWidget* widget, std::function<void()> callback, QObject* context) {
  if (!widget || !callback) return;
  // Found by name among direct children, so repeated calls share one watcher, one queue and one
  // posted run.
  auto* watcher = widget->findChild<FrameWatcher*>(QStringLiteral("korvi_after_frame"),
                                                   Qt::FindDirectChildrenOnly);
  if (!watcher) watcher = new FrameWatcher(widget);
  watcher->add({std::move(callback), context != nullptr, context});
  widget->update();
}

void AfterFrame::schedule(QGraphicsItem* item, std::function<void()> callback, QObject* context) {
  if (!item || !item->scene() || item->scene()->views().isEmpty()) return;
  // A shown view first; else the first view, which runs it after its first paint.
  QGraphicsView* target = item->scene()->views().first();
  for (QGraphicsView* view : item->scene()->views()) {
    if (view->isVisible()) {
      target = view;
      break;
    }
  }
  schedule(target->viewport(), std::move(callback), context);
}

}  // namespace korvi
