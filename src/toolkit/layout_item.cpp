/*
 * Implements the box-layout item: parents read cached intrinsic sizes and then call layout(),
 * which reruns performLayout() only when the item was marked or gets new constraints, and repaints
 * only when something visibly changed. A mark climbs through every LayoutItem ancestor and clears
 * their intrinsic caches on the way; a root that has root constraints then queues itself in its
 * scene's BuildPhase. Builds take the same route: markNeedsBuild() queues the item in that phase,
 * or builds at once when there is no scene. The flags buildQueued_ and rootQueued_ keep an item
 * queued at most once, and the destructor and scene changes use them to take it out of the phase.
 */
#include "toolkit/layout_item.h"

#include "toolkit/build_phase.h"

#include <QGraphicsScene>

#include <utility>
#include <vector>

namespace korvi {

LayoutItem::LayoutItem(QGraphicsItem* parent) : QGraphicsItem(parent) {}

LayoutItem::~LayoutItem() {
  // A queued item takes itself out of the phase before it goes, so the phase never reaches a
  // destroyed item.
  if (buildQueued_ || rootQueued_) {
    if (BuildPhase* phase = BuildPhase::find(scene())) phase->forget(this);
  }
}

// The cache is kept per kind and per extent. The first query for kMinWidth at height 40 calls
// computeMinIntrinsicWidth(40) and stores the result, and later queries at 40 return it until
// propagateNeedsLayout() clears all four maps. Keys are exact doubles, so 40 and 40.0001 are
// cached apart.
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
    // LayoutItem children compare by their laid-out size, other children by the size of their
    // bounding rect.
    geometry.emplace_back(child->pos(), box ? box->size() : child->boundingRect().size());
  }
  return geometry;
}

}  // namespace

QSizeF LayoutItem::layout(const BoxConstraints& constraints) {
  // An unmarked item that is asked again with equal constraints returns its last size and does not
  // call performLayout().
  if (!needsLayout_ && constraints_ == constraints) return size_;
  bool repaint = std::exchange(markedItself_, false) || constraints_ != constraints;
  // A pass that will repaint anyway skips the snapshot. Otherwise the children's geometry is
  // recorded first, so that an ancestor reached only through a descendant's mark repaints just
  // when a child moved or resized.
  const std::vector<QRectF> before = repaint ? std::vector<QRectF>() : childGeometry(*this);
  constraints_ = constraints;
  needsLayout_ = false;
  // While inLayout_ is set, marks coming from children stop at this item (see
  // propagateNeedsLayout), because this pass lays them out anyway.
  inLayout_ = true;
  const QSizeF newSize = constraints.constrain(performLayout(constraints));
  inLayout_ = false;
  if (newSize != size_) {
    // boundingRect() is derived from size_, so Qt must be told before size_ changes.
    prepareGeometryChange();
    size_ = newSize;
    repaint = true;
  }
  // markedItself_ is read again here: if the item marked itself during performLayout(), the flag
  // is set, and because inLayout_ stopped the climb, this is the only place that mark causes a
  // repaint.
  if (repaint || markedItself_ || childGeometry(*this) != before) update();
  markedItself_ = false;
  return size_;
}

void LayoutItem::markNeedsLayout() {
  markedItself_ = true;
  propagateNeedsLayout();
}

void LayoutItem::propagateNeedsLayout() {
  // The caches are cleared even when inLayout_ stops the climb below, because a changed child can
  // change this item's intrinsic sizes.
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
  // Only a root given root constraints queues a pass; any other root waits for whoever calls its
  // layout().
  if (rootConstraints_) scheduleRootPass();
}

void LayoutItem::scheduleRootPass() {
  // An item in no scene queues nothing and rootQueued_ stays false, so itemChange() schedules the
  // pass once the item enters a scene.
  if (rootQueued_) return;
  if (QGraphicsScene* s = scene()) {
    rootQueued_ = true;
    BuildPhase::of(*s).scheduleLayout(this);
  }
}

void LayoutItem::scheduleBuild() {
  if (buildQueued_) return;
  if (QGraphicsScene* s = scene()) {
    buildQueued_ = true;
    BuildPhase::of(*s).scheduleBuild(this);
  }
}

void LayoutItem::runQueuedBuild() {
  buildQueued_ = false;
  if (needsBuild_) build();
}

void LayoutItem::setRootConstraints(const BoxConstraints& constraints) {
  rootConstraints_ = constraints;
  // A pass is queued only if it would change something: the item is marked, or the new constraints
  // differ from the last ones used.
  if (needsLayout_ || constraints_ != constraints) scheduleRootPass();
}

bool LayoutItem::runRootPass() {
  rootQueued_ = false;
  // Returns false when the item has no root constraints or has meanwhile gained a LayoutItem
  // ancestor.
  if (!rootConstraints_ || layoutParent()) return false;
  // dirty is read before layout(), because layout() clears needsLayout_ and stores the
  // constraints.
  const bool dirty = needsLayout_ || constraints_ != rootConstraints_;
  layout(*rootConstraints_);
  return dirty;
}

void LayoutItem::flushLayout() {
  if (QGraphicsScene* s = scene()) {
    BuildPhase::of(*s).flush();
    return;
  }
  // With no scene, the item builds itself if it is marked and then lays out its root directly; a
  // root without root constraints does nothing in runRootPass().
  if (needsBuild_) build();
  LayoutItem* root = this;
  while (LayoutItem* parent = root->layoutParent()) root = parent;
  root->runRootPass();
}

void LayoutItem::markNeedsBuild() {
  // Repeated marks before the build arrive fold into one build.
  if (needsBuild_) return;
  needsBuild_ = true;
  // No scene, no phase to wait for.
  if (!scene()) {
    build();
    return;
  }
  scheduleBuild();
}

void LayoutItem::build() {
  // The flag is cleared before performBuild(), so a mark made during the build queues another
  // build instead of being absorbed.
  needsBuild_ = false;
  performBuild();
}

QVariant LayoutItem::itemChange(GraphicsItemChange change, const QVariant& value) {
  // Adding or removing a child marks this item.
  if (change == ItemChildAddedChange || change == ItemChildRemovedChange) markNeedsLayout();
  // What waits in one scene's phase moves to the next scene's.
  if (change == ItemSceneChange && (buildQueued_ || rootQueued_)) {
    // During ItemSceneChange, scene() is still the old scene, so this finds the phase the item is
    // waiting in.
    if (BuildPhase* phase = BuildPhase::find(scene())) phase->forget(this);
    buildQueued_ = false;
    rootQueued_ = false;
  }
  // Once ItemSceneHasChanged arrives, scene() is the new one, and the item queues again whatever
  // is still pending.
  if (change == ItemSceneHasChanged && scene()) {
    if (needsBuild_) scheduleBuild();
    if (rootConstraints_ && !layoutParent() && (needsLayout_ || constraints_ != rootConstraints_)) {
      scheduleRootPass();
    }
  }
  return QGraphicsItem::itemChange(change, value);
}

void LayoutItem::setNeverHitTarget(bool never) {
  neverHitTarget_ = never;
  // Mouse buttons follow the flag in both directions; hover, touch and drops are only switched off
  // here and are left as they are when the flag is cleared.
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
  // The shape is the whole box, so hit tests cover the full rect and not only the painted pixels.
  path.addRect(boundingRect());
  return path;
}

void LayoutItem::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) {}

LayoutItem* LayoutItem::layoutParent() const {
  // Climbs past plain QGraphicsItem parents to the nearest LayoutItem.
  for (QGraphicsItem* p = parentItem(); p; p = p->parentItem()) {
    if (auto* item = dynamic_cast<LayoutItem*>(p)) return item;
  }
  return nullptr;
}

}  // namespace korvi
