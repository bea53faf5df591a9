#include "toolkit/build_phase.h"

#include "toolkit/layout_item.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsScene>

#include <algorithm>
#include <utility>

namespace korvi {
namespace {

int depthOf(const QGraphicsItem* item) {
  int depth = 0;
  for (const QGraphicsItem* p = item->parentItem(); p; p = p->parentItem()) ++depth;
  return depth;
}

}  // namespace

BuildPhase::BuildPhase(QGraphicsScene* scene) : QObject(scene) {}

BuildPhase& BuildPhase::of(QGraphicsScene& scene) {
  if (BuildPhase* phase = find(&scene)) return *phase;
  return *new BuildPhase(&scene);
}

BuildPhase* BuildPhase::find(const QGraphicsScene* scene) {
  return scene ? scene->findChild<BuildPhase*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void BuildPhase::flush(QGraphicsScene* scene) {
  if (BuildPhase* phase = find(scene)) phase->flush();
}

void BuildPhase::scheduleBuild(LayoutItem* item) {
  if (buildSet_.insert(item).second) builds_.push_back(item);
  post();
}

void BuildPhase::scheduleLayout(LayoutItem* root) {
  if (rootSet_.insert(root).second) roots_.push_back(root);
  post();
}

void BuildPhase::forget(LayoutItem* item) {
  buildSet_.erase(item);
  rootSet_.erase(item);
}

QEvent::Type BuildPhase::flushEvent() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

// Ahead of the queued work a scene posts when an item asks for a repaint: that
// work paints the scene's views at once, and must find the tree built.
void BuildPhase::post() {
  if (posted_ || flushing_) return;
  posted_ = true;
  QCoreApplication::postEvent(this, new QEvent(flushEvent()), Qt::HighEventPriority);
}

bool BuildPhase::event(QEvent* event) {
  if (event->type() != flushEvent()) return QObject::event(event);
  flush();
  return true;
}

void BuildPhase::flush() {
  // A flush asked for while one runs (a paint it caused) returns at once; the
  // running one goes on until nothing is left.
  if (flushing_) return;
  flushing_ = true;
  posted_ = false;
  struct Reset {
    BuildPhase* self;
    ~Reset() { self->flushing_ = false; }
  } reset{this};
  // A pass may mark a view for a build again (and a build marks roots).
  while (!isIdle()) {
    runBuilds();
    runLayouts();
  }
}

void BuildPhase::runBuilds() {
  while (!builds_.empty()) {
    std::vector<LayoutItem*> batch = std::exchange(builds_, {});
    std::vector<std::pair<int, LayoutItem*>> ordered;
    ordered.reserve(batch.size());
    for (LayoutItem* item : batch) {
      if (buildSet_.count(item)) ordered.emplace_back(depthOf(item), item);
    }
    // Parents first: a parent's build hands its children their input anew or
    // deletes them, and a child built by its parent is not built again.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [depth, item] : ordered) {
      // Gone meanwhile: skipped; built by its parent meanwhile: nothing to do.
      if (buildSet_.erase(item)) item->runQueuedBuild();
    }
  }
}

void BuildPhase::runLayouts() {
  std::vector<LayoutItem*> roots = std::exchange(roots_, {});
  for (LayoutItem* root : roots) {
    if (!rootSet_.erase(root)) continue;
    if (root->runRootPass()) ++rootPasses_;
    // Builds marked by a pass run before the next root is laid out.
    if (!builds_.empty()) runBuilds();
  }
}

}  // namespace korvi
