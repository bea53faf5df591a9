/*
 * Queues callbacks and runs them after the view's next painted frame, or after a frame rendered
 * offscreen while the view is hidden. The application-wide event filter is installed only while
 * callbacks wait. An Expose or UpdateRequest on the top-level window starts a flush and posts
 * endFlush, a Paint to the view during it sets painted_, and endFlush then fires the callbacks.
 */
#include "frame_scheduler.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLayout>
#include <QWindow>

FrameScheduler::FrameScheduler(QWidget* view) : view_(view) {}

FrameScheduler::~FrameScheduler() { watch(false); }

void FrameScheduler::runAfterNextFrame(std::function<void()> callback) {
  callbacks_.push_back(std::move(callback));
  // Only starts watching; nothing is painted until requestFrame or other code causes a frame.
  watch(true);
}

void FrameScheduler::requestFrame() {
  if (!view_) return;
  if (onScreen()) {
    view_->update();
    return;
  }
  // Several requests made before the posted call runs share one offscreen render.
  if (offscreenPosted_) return;
  offscreenPosted_ = true;
  QMetaObject::invokeMethod(this, &FrameScheduler::renderOffscreen, Qt::QueuedConnection);
}

bool FrameScheduler::onScreen() const {
  if (!view_->isVisible()) return false;
  QWindow* window = view_->window()->windowHandle();
  return window && window->isExposed();
}

bool FrameScheduler::eventFilter(QObject* watched, QEvent* event) {
  if (!view_) return false;
  switch (event->type()) {
    case QEvent::Expose:
    case QEvent::UpdateRequest: {
      QWidget* top = view_->window();
      // watched may be the top-level widget or its QWindow. Only the first such event of a flush
      // posts endFlush.
      if (!flushing_ && (watched == top || watched == top->windowHandle())) {
        flushing_ = true;
        // Queued, so endFlush runs after the event loop has delivered this frame's paints.
        QMetaObject::invokeMethod(this, &FrameScheduler::endFlush, Qt::QueuedConnection);
      }
      break;
    }
    case QEvent::Paint:
      if (flushing_ && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == view_ || view_->isAncestorOf(widget)) painted_ = true;
      }
      break;
    default:
      break;
  }
  // Only observes; the event always goes on to its receiver.
  return false;
}

void FrameScheduler::endFlush() {
  flushing_ = false;
  // A flush that painted nothing of the view leaves the callbacks waiting for a later one.
  if (!painted_) return;
  painted_ = false;
  fire();
}

void FrameScheduler::renderOffscreen() {
  offscreenPosted_ = false;
  if (!view_ || callbacks_.empty()) return;
  // Shown in the meantime: the real frame will come.
  if (onScreen()) {
    view_->update();
    return;
  }
  view_->ensurePolished();
  if (QLayout* layout = view_->layout()) layout->activate();
  const qreal ratio = view_->devicePixelRatioF();
  const QSize size = view_->size() * ratio;
  // fire() may destroy this object, and offscreenFrame_ with it.
  QPointer<FrameScheduler> alive(this);
  // A view of width or height 0 gets no image; its callbacks still fire, with offscreenFrame()
  // null.
  if (!size.isEmpty()) {
    offscreenFrame_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    offscreenFrame_.setDevicePixelRatio(ratio);
    view_->render(&offscreenFrame_);
  }
  fire();
  if (alive) offscreenFrame_ = QImage();
}

void FrameScheduler::fire() {
  std::vector<std::function<void()>> due;
  due.swap(callbacks_);
  // callbacks_ is empty after the swap, so the filter is removed before any callback runs.
  watch(!callbacks_.empty());
  // Callbacks scheduled by these go to the next frame. One of them may destroy
  // the engine, and this with it: the rest belong to the gone engine then.
  QPointer<FrameScheduler> alive(this);
  for (auto& callback : due) {
    callback();
    if (!alive) return;
  }
  // Reinstalls the filter only if a callback queued another one.
  watch(!callbacks_.empty());
}

void FrameScheduler::watch(bool on) {
  if (on == watching_ || !qApp) return;
  watching_ = on;
  if (on)
    qApp->installEventFilter(this);
  else
    qApp->removeEventFilter(this);
}
