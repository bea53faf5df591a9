/*
 * Keeps one overlay widget per top-level window, found by object name among the window's direct
 * children. It filters the window and each of its own child widgets: a window resize refits it,
 * and a layer shown, hidden, moved or resized rebuilds its mask from the visible layers, either at
 * once or on one queued call. An empty mask hides the overlay; a non-empty one shows it and raises
 * it above the window's other children.
 */
#include "toolkit/overlay_layer.h"

#include "toolkit/scene_view.h"

#include <QChildEvent>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>

namespace korvi {

OverlayLayer::OverlayLayer(QWidget* window) : QWidget(window) {
  setObjectName(QStringLiteral("korvi_overlay"));
  setFocusPolicy(Qt::NoFocus);
  // It starts out covering the whole window and stays hidden until a layer shows.
  setGeometry(window->rect());
  window->installEventFilter(this);
  hide();
}

OverlayLayer* OverlayLayer::of(QWidget* anyWidget) {
  if (!anyWidget) return nullptr;
  QWidget* window = anyWidget->window();
  if (auto* overlay = window->findChild<OverlayLayer*>(QStringLiteral("korvi_overlay"),
                                                       Qt::FindDirectChildrenOnly)) {
    return overlay;
  }
  // The window becomes the Qt parent of the new overlay.
  return new OverlayLayer(window);
}

OverlayLayer* OverlayLayer::of(const QGraphicsItem* item) {
  QGraphicsView* view = shownView(item);
  return view ? of(view) : nullptr;
}

void OverlayLayer::insert(QWidget* layer) {
  layer->setParent(this);
  layer->raise();
  // Raised so it sits above all earlier layers; the mask updates at once so the layer takes input
  // without waiting a turn.
  layer->show();
  updateMask();
}

void OverlayLayer::childEvent(QChildEvent* event) {
  // Every widget child is filtered, including those reparented here without insert().
  if (event->added() && event->child()->isWidgetType()) event->child()->installEventFilter(this);
  if (event->added() || event->removed()) scheduleMaskUpdate();
  QWidget::childEvent(event);
}

bool OverlayLayer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget()) {
    if (event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    // A widget added to the window later would cover the overlay.
    if (event->type() == QEvent::ChildAdded && isVisible()) scheduleMaskUpdate();
    return false;
  }
  switch (event->type()) {
    // A layer shown or hidden while the overlay itself is hidden hears only
    // the ToParent events.
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::Show:
    case QEvent::Hide:
      scheduleMaskUpdate();
      break;
    case QEvent::Move:
    case QEvent::Resize:
      // At once: a layer that follows the pointer must not be painted
      // against the mask of where it was.
      if (isVisible()) {
        updateMask();
      } else {
        scheduleMaskUpdate();
      }
      break;
    default:
      break;
  }
  return false;
}

void OverlayLayer::scheduleMaskUpdate() {
  // Requests made within one event-loop turn fold into a single queued call.
  if (maskUpdatePosted_) return;
  maskUpdatePosted_ = true;
  QMetaObject::invokeMethod(this, [this] { updateMask(); }, Qt::QueuedConnection);
}

void OverlayLayer::updateMask() {
  maskUpdatePosted_ = false;
  QRegion region;
  for (QObject* child : children()) {
    auto* layer = qobject_cast<QWidget*>(child);
    if (!layer || layer->isHidden()) continue;
    // A layer with no mask counts its whole rect, and one with a mask counts only the mask, moved
    // into the overlay's coordinates.
    const QRegion own = layer->mask().isEmpty() ? QRegion(layer->rect()) : layer->mask();
    region += own.translated(layer->pos());
  }
  region &= QRegion(rect());
  if (region.isEmpty()) {
    hide();
    return;
  }
  setMask(region);
  show();
  // The overlay raises itself on every update, so widgets added to the window later stay beneath
  // it.
  raise();
}

}  // namespace korvi
