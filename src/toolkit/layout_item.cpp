#include "toolkit/layout_item.h"

#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QGraphicsScene>

#include <set>

namespace korvi {
namespace {

// Roots waiting for a pass; a single queued call runs them all.
struct PendingRoots {
  std::set<LayoutItem*> roots;
  bool posted = false;
};

PendingRoots& pending() {
  static PendingRoots state;
  return state;
}

// Runs pending passes just before a scene handles its queued update work
// (which collects what to repaint) and before any window update request, so
// no frame paints a tree whose layout is pending.
class BeforePaint : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (pending().roots.empty()) return false;
    const QEvent::Type type = event->type();
    if ((type == QEvent::MetaCall && qobject_cast<QGraphicsScene*>(watched)) ||
        type == QEvent::UpdateRequest) {
      LayoutItem::flushLayout();
    }
    return false;
  }
};

void postFlush() {
  auto& p = pending();
  if (p.posted || !QCoreApplication::instance()) return;
  static BeforePaint* hook = nullptr;
  if (!hook) {
    hook = new BeforePaint;
    hook->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(hook);
  }
  p.posted = true;
  QMetaObject::invokeMethod(QCoreApplication::instance(), [] { LayoutItem::flushLayout(); },
                            Qt::QueuedConnection);
}

}  // namespace

LayoutItem::LayoutItem(QGraphicsItem* parent) : QGraphicsItem(parent) {}

LayoutItem::~LayoutItem() { pending().roots.erase(this); }

double LayoutItem::cachedIntrinsic(Intrinsic kind, double extent) const {
  auto& cache = intrinsicCache_[kind];
  if (auto it = cache.find(extent); it != cache.end()) return it->second;
  double value = 0;
  switch (kind) {
    case kMinWidth: value = computeMinIntrinsicWidth(extent); break;
    case kMaxWidth: value = computeMaxIntrinsicWidth(extent); break;
    case kMinHeight: value = computeMinIntrinsicHeight(extent); break;
    case kMaxHeight: value = computeMaxIntrinsicHeight(extent); break;
    case kIntrinsicCount: break;
  }
  cache.emplace(extent, value);
  return value;
}

double LayoutItem::minIntrinsicWidth(double height) const { return cachedIntrinsic(kMinWidth, height); }
double LayoutItem::maxIntrinsicWidth(double height) const { return cachedIntrinsic(kMaxWidth, height); }
double LayoutItem::minIntrinsicHeight(double width) const { return cachedIntrinsic(kMinHeight, width); }
double LayoutItem::maxIntrinsicHeight(double width) const { return cachedIntrinsic(kMaxHeight, width); }

double LayoutItem::computeMinIntrinsicWidth(double) const { return 0; }
double LayoutItem::computeMaxIntrinsicWidth(double) const { return 0; }
double LayoutItem::computeMinIntrinsicHeight(double) const { return 0; }
double LayoutItem::computeMaxIntrinsicHeight(double) const { return 0; }

namespace {

// Where the children are and how large, to tell whether a pass moved any.
std::vector<QRectF> childGeometry(const QGraphicsItem& item) {
  std::vector<QRectF> geometry;
  for (const QGraphicsItem* child : item.childItems()) {
    const auto* box = dynamic_cast<const LayoutItem*>(child);
    geometry.emplace_back(child->pos(), box ? box->size() : child->boundingRect().size());
  }
  return geometry;
}

}  // namespace

QSizeF LayoutItem::layout(const BoxConstraints& constraints) {
  if (!needsLayout_ && constraints_ == constraints) return size_;
  bool repaint = std::exchange(markedItself_, false) || constraints_ != constraints;
  const std::vector<QRectF> before = repaint ? std::vector<QRectF>() : childGeometry(*this);
  constraints_ = constraints;
  needsLayout_ = false;
  inLayout_ = true;
  const QSizeF newSize = constraints.constrain(performLayout(constraints));
  inLayout_ = false;
  if (newSize != size_) {
    prepareGeometryChange();
    size_ = newSize;
    repaint = true;
  }
  if (repaint || markedItself_ || childGeometry(*this) != before) update();
  markedItself_ = false;
  return size_;
}

void LayoutItem::markNeedsLayout() {
  markedItself_ = true;
  propagateNeedsLayout();
}

void LayoutItem::propagateNeedsLayout() {
  for (auto& cache : intrinsicCache_) cache.clear();
  // Children added or changed while this item lays itself out are laid out by
  // that same pass.
  if (inLayout_) return;
  needsLayout_ = true;
  // Always up to the root: the ancestors' intrinsic caches depend on this item's.
  if (LayoutItem* parent = layoutParent()) {
    parent->propagateNeedsLayout();
    return;
  }
  if (rootConstraints_) {
    pending().roots.insert(this);
    postFlush();
  }
}

void LayoutItem::setRootConstraints(const BoxConstraints& constraints) {
  rootConstraints_ = constraints;
  if (needsLayout_ || constraints_ != constraints) {
    pending().roots.insert(this);
    postFlush();
  }
}

void LayoutItem::flushLayout() {
  auto& p = pending();
  p.posted = false;
  // Passes may mark other roots; keep going until none is left.
  while (!p.roots.empty()) {
    LayoutItem* root = *p.roots.begin();
    p.roots.erase(p.roots.begin());
    if (root->rootConstraints_ && !root->layoutParent()) root->layout(*root->rootConstraints_);
  }
}

QVariant LayoutItem::itemChange(GraphicsItemChange change, const QVariant& value) {
  if (change == ItemChildAddedChange || change == ItemChildRemovedChange) markNeedsLayout();
  return QGraphicsItem::itemChange(change, value);
}

void LayoutItem::setNeverHitTarget(bool never) {
  neverHitTarget_ = never;
  setAcceptedMouseButtons(never ? Qt::NoButton : Qt::AllButtons);
  if (never) {
    setAcceptHoverEvents(false);
    setAcceptTouchEvents(false);
    setAcceptDrops(false);
  }
}

QRectF LayoutItem::boundingRect() const { return QRectF(QPointF(0, 0), size_); }

QPainterPath LayoutItem::shape() const {
  QPainterPath path;
  path.addRect(boundingRect());
  return path;
}

void LayoutItem::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) {}

LayoutItem* LayoutItem::layoutParent() const {
  for (QGraphicsItem* p = parentItem(); p; p = p->parentItem()) {
    if (auto* item = dynamic_cast<LayoutItem*>(p)) return item;
  }
  return nullptr;
}

}  // namespace korvi
