#pragma once

// LayoutItem: a QGraphicsItem that lays itself out with the box protocol.
//
// - A parent asks a child for intrinsic sizes (cached until the child is
//   marked) and calls child->layout(constraints), which returns the child's
//   size; the parent then places the child with setPos().
// - layout() does work only when the constraints differ from the last call or
//   the item was marked with markNeedsLayout(). Marking clears the item's
//   intrinsic caches and marks the nearest LayoutItem ancestor too, up to the
//   root. Marks that reach an item while it runs its own performLayout() stop
//   there: that pass lays the changed children out anyway.
// - Adding or removing a child marks the item (itemChange); subclasses that
//   override itemChange() call LayoutItem::itemChange().
// - A root (an item without LayoutItem ancestor) that was given constraints with
//   setRootConstraints() is laid out again by its scene's BuildPhase: before
//   the scene's view paints, or on one posted call when nothing paints.
//   flushLayout() runs the scene's pending builds and passes at once (tests,
//   capture).
// - markNeedsBuild(): the item's input changed (a state it listens to); its
//   performBuild() runs in the scene's build phase, before the layout passes
//   (at once for an item in no scene). A parent that hands an item new input
//   calls build() at once instead.
// - A pass repaints the item when the item itself was marked, its constraints
//   or size changed, or a child moved or changed size; an ancestor passed
//   through only because a descendant was marked stays as it is on screen.
// - The item paints at its own origin inside QRectF(QPointF(), size()).
// - setNeverHitTarget(true): the item takes no mouse buttons, hover, touch or
//   drops, so events go on to the items below (its children still get theirs).

#include "toolkit/box_constraints.h"

#include <QGraphicsItem>

#include <map>
#include <optional>

namespace korvi {

class LayoutItem : public QGraphicsItem {
 public:
  explicit LayoutItem(QGraphicsItem* parent = nullptr);
  ~LayoutItem() override;

  double minIntrinsicWidth(double height) const;
  double maxIntrinsicWidth(double height) const;
  double minIntrinsicHeight(double width) const;
  double maxIntrinsicHeight(double width) const;

  QSizeF layout(const BoxConstraints& constraints);
  QSizeF size() const { return size_; }
  const std::optional<BoxConstraints>& constraints() const { return constraints_; }
  bool needsLayout() const { return needsLayout_; }
  void markNeedsLayout();
  void markNeedsPaint() { update(); }

  void setRootConstraints(const BoxConstraints& constraints);
  // Runs the pending builds and passes of the item's scene now; an item in no
  // scene lays out its root.
  void flushLayout();

  void markNeedsBuild();
  // Builds now (the mark, if any, is spent).
  void build();
  // The build phase's turn of a queued item: its build if it still needs one,
  // and its pass as a root (true when that laid anything out).
  void runQueuedBuild();
  bool runRootPass();

  void setNeverHitTarget(bool never);
  bool isNeverHitTarget() const { return neverHitTarget_; }

  QRectF boundingRect() const override;
  QPainterPath shape() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
             QWidget* widget) override;

  // The nearest LayoutItem ancestor, or nullptr for a root.
  LayoutItem* layoutParent() const;

 protected:
  // Lays out and places the children; returns the wanted size, which layout()
  // then constrains.
  virtual QSizeF performLayout(const BoxConstraints& constraints) = 0;
  // Makes the children from the item's input; see markNeedsBuild().
  virtual void performBuild() {}
  virtual double computeMinIntrinsicWidth(double height) const;
  virtual double computeMaxIntrinsicWidth(double height) const;
  virtual double computeMinIntrinsicHeight(double width) const;
  virtual double computeMaxIntrinsicHeight(double width) const;
  QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

 private:
  enum Intrinsic { kMinWidth, kMaxWidth, kMinHeight, kMaxHeight, kIntrinsicCount };
  double cachedIntrinsic(Intrinsic kind, double extent) const;
  void propagateNeedsLayout();
  void scheduleRootPass();
  void scheduleBuild();

  QSizeF size_;
  std::optional<BoxConstraints> constraints_;
  std::optional<BoxConstraints> rootConstraints_;
  bool needsLayout_ = true;
  bool inLayout_ = false;
  bool markedItself_ = true;  // marked by its own change, not only by a descendant's
  bool neverHitTarget_ = false;
  bool needsBuild_ = false;
  // Waits in its scene's build phase, for a build or as a root; an item that
  // goes while it waits takes itself out.
  bool buildQueued_ = false;
  bool rootQueued_ = false;
  mutable std::map<double, double> intrinsicCache_[kIntrinsicCount];
};

}  // namespace korvi
