/*
 * Paints an item subtree outside its scene by walking it with an explicit stack of visits. Each
 * visit moves through four phases: the children that stack behind, the item itself, the children
 * in front, then done. The done phase's restore undoes the save made on entry, so a clip set for a
 * clipping item bounds its own painting and its whole subtree.
 */
#include "services/subtree_painter.h"

#include <QGraphicsItem>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <vector>

namespace korvi {
namespace {

// A negative z value or the stacks-behind flag puts a child before its parent in the painting
// order, as in the scene.
bool paintsBehindParent(const QGraphicsItem* child) {
  return child->zValue() < 0 || (child->flags() & QGraphicsItem::ItemStacksBehindParent);
}

// The walk keeps its own stack: a deep block tree must not use up the thread's.
class SubtreeWalk {
 public:
  SubtreeWalk(QGraphicsItem* root, QPainter* painter, double pixelRatio)
      : root_(root), painter_(painter), base_(QTransform::fromScale(pixelRatio, pixelRatio)),
        rootOpacity_(root->effectiveOpacity()) {}

  void run() {
    enter(root_);
    while (!stack_.empty()) {
      Visit& visit = stack_.back();
      switch (visit.phase) {
        case Phase::behind:
        case Phase::front: {
          const bool behind = visit.phase == Phase::behind;
          QGraphicsItem* child = nullptr;
          // The scan resumes at `next`, so after a child's visit pops, the search for the next
          // child of the same side continues where it stopped.
          while (visit.next < visit.children.size() && !child) {
            QGraphicsItem* candidate = visit.children[visit.next++];
            if (paintsBehindParent(candidate) == behind) child = candidate;
          }
          if (child) {
            enter(child);  // `visit` may move
          } else {
            visit.next = 0;
            visit.phase = behind ? Phase::self : Phase::done;
          }
          break;
        }
        case Phase::self:
          visit.phase = Phase::front;
          paintItem(visit);
          break;
        case Phase::done:
          painter_->restore();
          stack_.pop_back();
          break;
      }
    }
  }

 private:
  enum class Phase { behind, self, front, done };
  struct Visit {
    QGraphicsItem* item;
    QList<QGraphicsItem*> children;  // in stacking order
    QTransform toImage;
    Phase phase = Phase::behind;
    qsizetype next = 0;
  };

  void enter(QGraphicsItem* item) {
    // An invisible item is skipped with its whole subtree and pushes no visit, so every save in
    // here is matched by exactly one restore in the done phase.
    if (!item->isVisible()) return;
    Visit visit{item, item->childItems(),
                (item == root_ ? QTransform() : item->itemTransform(root_)) * base_};
    painter_->save();
    if (item->flags() & QGraphicsItem::ItemClipsChildrenToShape) {
      painter_->setTransform(visit.toImage);
      painter_->setClipPath(item->shape(), Qt::IntersectClip);
    }
    stack_.push_back(std::move(visit));
  }

  void paintItem(const Visit& visit) {
    QGraphicsItem* item = visit.item;
    if (item->flags() & QGraphicsItem::ItemHasNoContents) return;
    painter_->save();
    painter_->setTransform(visit.toImage);
    // Opacity is taken relative to the root, so the root paints fully opaque. For example, a root
    // at 0.5 and a child at 0.25 effective gives 0.5. A root at zero opacity makes every item
    // paint opaque.
    painter_->setOpacity(rootOpacity_ > 0 ? item->effectiveOpacity() / rootOpacity_ : 1.0);
    QStyleOptionGraphicsItem option;
    option.state = QStyle::State_None;
    option.exposedRect = item->boundingRect();
    item->paint(painter_, &option, nullptr);
    painter_->restore();
  }

  QGraphicsItem* root_;
  QPainter* painter_;
  QTransform base_;
  double rootOpacity_;
  std::vector<Visit> stack_;
};

}  // namespace

void paintSubtree(QGraphicsItem* root, QPainter* painter, double pixelRatio) {
  SubtreeWalk(root, painter, pixelRatio).run();
}

}  // namespace korvi
