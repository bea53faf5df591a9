#include "toolkit/gesture_recognizer.h"

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QStyleHints>

#include <cmath>

namespace korvi {
namespace {

PointerKind lastKind = PointerKind::mouse;

// Remembers the device of every pointer event the application delivers.
class PointerKindTracker : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->isPointerEvent()) lastKind = pointerKindOf(static_cast<QPointerEvent*>(event));
    return false;
  }
};

void ensureTracker() {
  static PointerKindTracker* tracker = nullptr;
  if (tracker || !QCoreApplication::instance()) return;
  tracker = new PointerKindTracker;
  tracker->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(tracker);
}

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// By value: the callback may destroy the recogniser that holds it.
template <typename Details>
void call(std::function<void(const Details&)> callback, const Details& details) {
  if (callback) callback(details);
}

}  // namespace

PointerKind pointerKindOf(const QPointerEvent* event) {
  const QPointingDevice* device = event->pointingDevice();
  if (!device) return PointerKind::mouse;
  if (device->pointerType() == QPointingDevice::PointerType::Pen ||
      device->pointerType() == QPointingDevice::PointerType::Eraser) {
    return PointerKind::stylus;
  }
  switch (device->type()) {
    case QInputDevice::DeviceType::TouchScreen: return PointerKind::touch;
    case QInputDevice::DeviceType::TouchPad: return PointerKind::trackpad;
    case QInputDevice::DeviceType::Stylus:
    case QInputDevice::DeviceType::Airbrush:
    case QInputDevice::DeviceType::Puck: return PointerKind::stylus;
    default: return PointerKind::mouse;
  }
}

PointerKind lastPointerKind() { return lastKind; }

QPointF windowPositionOf(const QGraphicsSceneMouseEvent* event) {
  QWidget* viewport = event->widget();
  auto* view = viewport ? qobject_cast<QGraphicsView*>(viewport->parentWidget()) : nullptr;
  if (!view) return QPointF(event->screenPos());
  const QPointF inViewport = view->viewportTransform().map(event->scenePos());
  return viewport->mapTo(viewport->window(), inViewport);
}

double GestureRecognizer::dragSlop(PointerKind kind) {
  if (kind == PointerKind::touch || kind == PointerKind::stylus) return kTapSlop;
  return QGuiApplication::styleHints()->startDragDistance();
}

GestureRecognizer::GestureRecognizer() {
  ensureTracker();
  longPressTimer_.setSingleShot(true);
  longPressTimer_.setInterval(kLongPressDuration);
  QObject::connect(&longPressTimer_, &QTimer::timeout, [this] { firePendingLongPress(); });
}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::setLongPressDuration(std::chrono::milliseconds duration) {
  longPressTimer_.setInterval(duration);
}

bool GestureRecognizer::wantsPrimary() const {
  return onTap || onLongPress || onDragStart || onDragUpdate || onDragEnd;
}

bool GestureRecognizer::press(Qt::MouseButton button, const PointerDetails& at) {
  if (phase_ != Phase::idle) return true;  // a second button while one is held
  if (button == Qt::LeftButton && wantsPrimary()) {
    phase_ = Phase::primaryDown;
    if (onLongPress) longPressTimer_.start();
  } else if (button == Qt::RightButton && onSecondaryTap) {
    phase_ = Phase::secondaryDown;
  } else {
    return false;
  }
  down_ = at;
  lastWindowPosition_ = at.windowPosition;
  return true;
}

bool GestureRecognizer::move(const PointerDetails& at) {
  const double moved = distance(at.windowPosition, down_.windowPosition);
  if (phase_ == Phase::secondaryDown && moved > kTapSlop) phase_ = Phase::idle;
  if (phase_ == Phase::primaryDown) {
    const bool drags = onDragStart || onDragUpdate || onDragEnd;
    if (drags && moved > dragSlop(at.kind)) {
      longPressTimer_.stop();
      phase_ = Phase::dragging;
      lastWindowPosition_ = down_.windowPosition;
      call(onDragStart, down_);
    } else if (moved > kTapSlop) {
      longPressTimer_.stop();
      phase_ = Phase::idle;
    }
  }
  if (phase_ == Phase::dragging) {
    DragDetails drag;
    static_cast<PointerDetails&>(drag) = at;
    drag.delta = at.windowPosition - lastWindowPosition_;
    drag.totalDelta = at.windowPosition - down_.windowPosition;
    lastWindowPosition_ = at.windowPosition;
    call(onDragUpdate, drag);
  }
  return true;
}

bool GestureRecognizer::release(Qt::MouseButton button, const PointerDetails& at) {
  const Phase phase = phase_;
  if (phase == Phase::idle) return false;
  const bool primary = button == Qt::LeftButton;
  if (primary == (phase == Phase::secondaryDown)) return true;  // the other button
  longPressTimer_.stop();
  phase_ = Phase::idle;
  // Callbacks may destroy this recogniser: nothing touches a member after them.
  if (phase == Phase::primaryDown) {
    call(onTap, at);
  } else if (phase == Phase::secondaryDown) {
    call(onSecondaryTap, at);
  } else if (phase == Phase::dragging) {
    call(onDragEnd, at);
  }
  return true;
}

void GestureRecognizer::cancel() {
  const Phase phase = phase_;
  longPressTimer_.stop();
  phase_ = Phase::idle;
  if (phase == Phase::dragging) call(onDragEnd, down_);
}

void GestureRecognizer::firePendingLongPress() {
  if (phase_ != Phase::primaryDown) return;
  phase_ = Phase::longPressed;
  call(onLongPress, down_);
}

bool GestureRecognizer::handle(QGraphicsSceneMouseEvent* event) {
  PointerDetails at{event->pos(), windowPositionOf(event), lastPointerKind()};
  if (event->source() != Qt::MouseEventNotSynthesized && at.kind == PointerKind::mouse) {
    at.kind = PointerKind::touch;
  }
  bool wanted = false;
  switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
    case QEvent::GraphicsSceneMouseDoubleClick:
      wanted = press(event->button(), at);
      break;
    case QEvent::GraphicsSceneMouseMove:
      wanted = move(at);
      break;
    case QEvent::GraphicsSceneMouseRelease:
      wanted = release(event->button(), at);
      break;
    default:
      return false;
  }
  event->setAccepted(wanted);
  return wanted;
}

bool GestureRecognizer::handle(QMouseEvent* event, QWidget* receiver) {
  const PointerDetails at{event->position(), receiver->mapTo(receiver->window(), event->position()),
                          pointerKindOf(event)};
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      return press(event->button(), at);
    case QEvent::MouseMove:
      return move(at);
    case QEvent::MouseButtonRelease:
      return release(event->button(), at);
    default:
      return false;
  }
}

}  // namespace korvi
